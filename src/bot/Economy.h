#pragma once
// The coin economy of the bird line, computed from the game's own tables: what each won level
// pays, the balance after each level in order, the shop's prices and how many wins each costs.
#include <ostream>
#include <string>
#include <vector>

namespace sky {

struct ShopItem {
  std::string name;
  int price = 0;
};

// The shop's items and prices: the shop's scene content (templates/Shop.json) when it carries
// price tables, else the game state's price tables.
std::vector<ShopItem> shopItems();

struct Economy {
  int startCoins = 0;
  std::vector<int> levelPay;         // by level index: cash + bonus
  std::vector<int> coinsInOrder;     // balance after each of the 210 levels won in order
  std::vector<int> coinsWithExtras;  // the same with one coin video and one daily reward a day
  int coinVideo = 0, dailyReward = 0, winsPerDay = 0;
  std::vector<ShopItem> items;
};

Economy computeEconomy(int winsPerDay);
// Levels won in order before the balance reaches `price` (0 when it already does; -1 never).
int levelsToAfford(const std::vector<int>& coins, int start, int price);
// Wins of the best-paying level, from the starting balance.
int winsToAfford(const Economy& e, int price);
void writeEconomyTable(const Economy& e, std::ostream& out);
void writeEconomySvg(const Economy& e, std::ostream& out);

int reportEconomy(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace sky
