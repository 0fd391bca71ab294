/*
 * Prices the shop against what winning levels earns, then prints the result as a text table and,
 * on request, an SVG chart. reportEconomy drives it: it checks the options, has computeEconomy
 * fill one Economy, and hands that same object to both writers, which only read it. The shop
 * prices come through shopItems, where a usable list in the shop's file replaces the built-in one.
 * The simulated run is 210 wins long, and the writers index or scale by that length, so the
 * Economy they get must be fully filled.
 */
#include "bot/Economy.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <numeric>

#include "platform/core/Registry.h"
#include "platform/files/GameFiles.h"
#include "rewards/AdsService.h"
#include "state/BirdNames.h"
#include "state/DataCentre.h"

namespace sky {

namespace {

// The first array of whole numbers under `key` anywhere in the shop's file.
bool findPrices(const Json& j, const std::string& key, std::vector<int>& out) {
  // Depth first: an object's own key is tried before its children. An empty array or a non-array
  // under the key doesn't end the search, which goes on into the children.
  if (j.is_object()) {
    if (auto it = j.find(key); it != j.end() && it->is_array() && !it->empty()) {
      std::vector<int> v;
      for (const Json& n : *it) {
        // One entry that isn't an integer ends the search of this object, children included,
        // though a caller still goes on to its siblings. Building in v keeps out untouched until a
        // whole list has passed.
        if (!n.is_number_integer()) return false;
        v.push_back(n.get<int>());
      }
      out = v;
      return true;
    }
    for (const auto& [k, child] : j.items())
      if (findPrices(child, key, out)) return true;
  } else if (j.is_array()) {
    for (const Json& child : j)
      if (findPrices(child, key, out)) return true;
  }
  return false;
}

template <class A>
std::vector<int> toVector(const A& a) {
  return std::vector<int>(a.begin(), a.end());
}

}  // namespace

std::vector<ShopItem> shopItems() {
  std::vector<int> primary = toVector(DataCentre::PrimaryWeaponPrice);
  std::vector<int> secondary = toVector(DataCentre::SecondaryWeaponPrice);
  std::vector<int> grenade = toVector(DataCentre::GrenadeWeaponPrice);
  // The built-in prices are already loaded, so a file that can't be read simply leaves them in
  // place.
  if (const auto text = GameFiles::read(GameFiles::scenesFolder() + "/templates/Shop.json")) {
    // With exceptions turned off, malformed text gives a discarded value instead of throwing.
    const Json j = Json::parse(*text, nullptr, false);
    if (!j.is_discarded()) {
      std::vector<int> v;
      // Each table is replaced on its own, and only by a list of equal length. That keeps the
      // fixed indexes in the return below as valid as they are for the built-in tables.
      if (findPrices(j, "PrimaryWeaponPrice", v) && v.size() == primary.size()) primary = v;
      if (findPrices(j, "SecondaryWeaponPrice", v) && v.size() == secondary.size()) secondary = v;
      if (findPrices(j, "GrenadeWeaponPrice", v) && v.size() == grenade.size()) grenade = v;
    }
  }
  return {{"SMG", primary[0]},         {"AK47", primary[1]},        {"M4", primary[2]},
          {"Sniper", primary[3]},      {"Pistol", secondary[0]},    {"Shotgun", secondary[1]},
          {"Grenades x5", grenade[0]}, {"Grenades x10", grenade[1]}};
}

// winsPerDay must be at least 1, since it is used as a divisor; reportEconomy checks this before
// calling.
Economy computeEconomy(int winsPerDay) {
  Economy e;
  e.startCoins = DataCentre::Coins;
  for (std::size_t l = 0; l < DataCentre::LevelCompleteCash.size(); ++l)
    e.levelPay.push_back(DataCentre::LevelCompleteCash[l] + DataCentre::LevelCompleteBonus[l]);
  e.coinVideo = AdsService::CoinVideoReward;
  const auto& daily = DataCentre::DailyRewardArray;
  // Each reward is one entry drawn at random: a day is worth the mean.
  e.dailyReward =
      static_cast<int>(std::accumulate(daily.begin(), daily.end(), 0LL) / static_cast<long long>(daily.size()));
  e.winsPerDay = winsPerDay;
  int plain = e.startCoins, extras = e.startCoins;
  // 3 environments x 7 birds x 10 levels, the order in which writeEconomyTable labels its rows.
  // The ten level payments repeat for every bird, so levelPay needs at least ten entries.
  for (int n = 0; n < 3 * 7 * 10; ++n) {
    const int pay = e.levelPay[static_cast<std::size_t>(n % 10)];
    plain += pay;
    extras += pay;
    // The extras land on the first win of a day, so a part day at the end counts in full: at 100
    // wins a day they are added at n = 0, 100 and 200, three times over 210 wins.
    if (n % winsPerDay == 0) extras += e.coinVideo + e.dailyReward;  // a new day begins with this win
    e.coinsInOrder.push_back(plain);
    e.coinsWithExtras.push_back(extras);
  }
  e.items = shopItems();
  return e;
}

int levelsToAfford(const std::vector<int>& coins, int start, int price) {
  if (start >= price) return 0;
  // coins[i] is the balance after i + 1 wins. From 100 coins with balances 150 and 220, a price of
  // 200 is met at index 1, so the answer is 2.
  for (std::size_t i = 0; i < coins.size(); ++i)
    if (coins[i] >= price) return static_cast<int>(i) + 1;
  return -1;
}

int winsToAfford(const Economy& e, int price) {
  // Taken before the early return, so levelPay must not be empty even when the price is already
  // covered.
  const int best = *std::max_element(e.levelPay.begin(), e.levelPay.end());
  if (e.startCoins >= price) return 0;
  // Adding best - 1 rounds the division up. With 100 coins and a best payment of 300, a price of
  // 1000 gives 1199 / 300 = 3 wins, and 1001 gives 1200 / 300 = 4.
  return (price - e.startCoins + best - 1) / best;
}

void writeEconomyTable(const Economy& e, std::ostream& out) {
  char buf[256];
  out << "Coins per level won (cash + bonus), by level 1 to 10:";
  for (int p : e.levelPay) out << ' ' << p;
  out << "\nStarting balance " << e.startCoins << "; a coin video pays " << e.coinVideo << "; a daily reward pays "
      << e.dailyReward << " on average; a day is " << e.winsPerDay << " wins.\n\n";
  out << "Coins after each level won in order (no videos):\n";
  std::snprintf(buf, sizeof buf, "%-14s", "env bird");
  out << buf;
  for (int l = 1; l <= 10; ++l) std::snprintf(buf, sizeof buf, "%7d", l), out << buf;
  out << '\n';
  // One row per environment and bird, ten balances each. Row 8 is environment 8 / 7 + 1 = 2 with
  // bird index 1, and shows coinsInOrder[80] to [89].
  for (int row = 0; row < 21; ++row) {
    std::snprintf(buf, sizeof buf, "%-14s",
                  (std::to_string(row / 7 + 1) + " " + kBirdNames[static_cast<std::size_t>(row % 7)]).c_str());
    out << buf;
    for (int l = 0; l < 10; ++l)
      std::snprintf(buf, sizeof buf, "%7d", e.coinsInOrder[static_cast<std::size_t>(row * 10 + l)]), out << buf;
    out << '\n';
  }
  out << "\n";
  std::snprintf(buf, sizeof buf, "%-14s %7s %12s %16s %22s\n", "item", "price", "best-level", "levels in order",
                "with video+daily");
  out << buf;
  // Turns the -1 of levelsToAfford into a word; winsToAfford has no such value and is printed as a
  // number.
  auto show = [](int n) { return n < 0 ? std::string("never") : std::to_string(n); };
  for (const ShopItem& it : e.items) {
    std::snprintf(buf, sizeof buf, "%-14s %7d %12d %16s %22s\n", it.name.c_str(), it.price, winsToAfford(e, it.price),
                  show(levelsToAfford(e.coinsInOrder, e.startCoins, it.price)).c_str(),
                  show(levelsToAfford(e.coinsWithExtras, e.startCoins, it.price)).c_str());
    out << buf;
  }
  out << "(best-level: wins of the best-paying level from the starting balance; levels in order: levels won in "
         "order, each once, before the balance reaches the price)\n";
}

void writeEconomySvg(const Economy& e, std::ostream& out) {
  const int w = 900, h = 500, left = 70, right = 150, top = 30, bottom = 50;
  int maxCoins = std::max(e.coinsWithExtras.back(), e.coinsInOrder.back());
  // Prices count towards the scale too, so the line of an item dearer than any balance still falls
  // inside the plot.
  for (const ShopItem& it : e.items) maxCoins = std::max(maxCoins, it.price);
  // Kept as a double so that the divisions in x() and n / 2 keep their fractions.
  const double n = static_cast<double>(e.coinsInOrder.size());
  auto x = [&](double i) { return left + (w - left - right) * i / n; };
  // SVG's y axis points down, so the amount is subtracted from the base line: 0 coins sits at 450
  // and maxCoins at 30.
  auto y = [&](double c) { return h - bottom - (h - top - bottom) * c / maxCoins; };
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  out << "<text x=\"" << left << "\" y=\"18\" font-size=\"14\">Coins after each bird level won in order</text>\n";
  out << "<line x1=\"" << left << "\" y1=\"" << y(0) << "\" x2=\"" << x(n) << "\" y2=\"" << y(0)
      << "\" stroke=\"black\"/>\n";
  out << "<line x1=\"" << left << "\" y1=\"" << y(0) << "\" x2=\"" << left << "\" y2=\"" << top
      << "\" stroke=\"black\"/>\n";
  for (int i = 0; i <= 210; i += 30)
    out << "<text x=\"" << x(i) << "\" y=\"" << h - bottom + 16 << "\" text-anchor=\"middle\">" << i << "</text>\n";
  out << "<text x=\"" << x(n / 2) << "\" y=\"" << h - 10 << "\" text-anchor=\"middle\">levels won</text>\n";
  for (int c = 0; c <= maxCoins; c += 20000)
    out << "<text x=\"" << left - 6 << "\" y=\"" << y(c) + 4 << "\" text-anchor=\"end\">" << c << "</text>\n";
  for (const ShopItem& it : e.items) {
    if (it.price <= 0) continue;
    out << "<line x1=\"" << left << "\" y1=\"" << y(it.price) << "\" x2=\"" << x(n) << "\" y2=\"" << y(it.price)
        << "\" stroke=\"#bbbbbb\" stroke-dasharray=\"4 3\"/>\n<text x=\"" << x(n) + 6 << "\" y=\"" << y(it.price) + 4
        << "\">" << it.name << " " << it.price << "</text>\n";
  }
  auto line = [&](const std::vector<int>& c, const char* colour, const char* label, int row) {
    // The curve starts at zero wins with the starting balance, which is why c[i] is drawn at i + 1
    // below.
    out << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"2\" points=\"" << x(0) << ','
        << y(e.startCoins);
    for (std::size_t i = 0; i < c.size(); ++i) out << ' ' << x(static_cast<double>(i + 1)) << ',' << y(c[i]);
    out << "\"/>\n<text x=\"" << left + 10 << "\" y=\"" << top + 16 * row << "\" fill=\"" << colour << "\">" << label
        << "</text>\n";
  };
  line(e.coinsInOrder, "#1f5fbf", "no videos", 1);
  line(e.coinsWithExtras, "#c0392b", "one coin video and one daily reward a day", 2);
  out << "</svg>\n";
}

int reportEconomy(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string plot;
  int winsPerDay = 10;
  // Every option takes a value: the arguments go in pairs.
  for (std::size_t i = 0; i < args.size(); i += 2) {
    // Names are checked before values, so an unknown option is reported as such even when nothing
    // follows it. The comma operator makes this and the other error returns write their message
    // and then yield 2.
    if (args[i] != "--plot" && args[i] != "--wins-per-day")
      return err << "skyhunt: unknown option '" << args[i] << "' for report economy\n", 2;
    if (i + 1 >= args.size() || args[i + 1].empty()) return err << "skyhunt: " << args[i] << " needs a value\n", 2;
    const std::string& v = args[i + 1];
    if (args[i] == "--plot") {
      plot = v;
    } else if (args[i] == "--wins-per-day") {
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), winsPerDay);
      // from_chars stops at the first character that doesn't fit, so p must have reached the end:
      // "12x" parses as 12 but is refused.
      if (ec != std::errc() || p != v.data() + v.size() || winsPerDay < 1 || winsPerDay > 210)
        return err << "skyhunt: --wins-per-day needs 1 to 210, not '" << v << "'\n", 2;
    }
  }
  const Economy e = computeEconomy(winsPerDay);
  writeEconomyTable(e, out);
  // The table is already out by now, so a plot file that won't open still leaves the table
  // printed, with 2 as the result.
  if (!plot.empty()) {
    std::ofstream f(plot, std::ios::trunc);
    if (!f) return err << "skyhunt: cannot write '" << plot << "'\n", 2;
    writeEconomySvg(e, f);
    out << "plot written to " << plot << "\n";
  }
  return 0;
}

}  // namespace sky
