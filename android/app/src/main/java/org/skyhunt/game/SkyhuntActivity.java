package org.skyhunt.game;

import org.libsdl.app.SDLActivity;

/** Starts the game: SDL's activity loads SDL2 and the game library "main" and runs its main. */
public class SkyhuntActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "main"};
    }
}
