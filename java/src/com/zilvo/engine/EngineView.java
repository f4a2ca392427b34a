package com.zilvo.engine;

/**
 * The engine's view: the host drives the core through these native methods, on the one thread that runs
 * the engine (on a phone, the view's render thread), and the core calls back through the static methods at
 * the end, which hand the call to the host's {@link Host}. Every native returns false when the core refused
 * the call (a wrong order, a bad size or folder; the core logs why).
 */
public final class EngineView {
    /** What the activity does for the engine. */
    public interface Host {
        /** The game ended itself (the title's back key): close the activity. */
        void finish();
        /** An edit box took the focus. */
        void showKeyboard();
        /** No edit box has the focus any more. */
        void hideKeyboard();
        /** An alert with a title and a text. */
        void showMessageBox(String title, String text);
        /** The core could not start on the surface it was given, and why. */
        void startFailed(String reason);
    }

    private static volatile Host host;

    private EngineView() {}

    public static void setHost(Host h) { host = h; }

    // ---- host to core ----
    /** The surface is there: starts the core on a frame of that many pixels. */
    public static native boolean surfaceCreated(int width, int height, String resourceFolder,
                                                String writableFolder, int maxTextureSize);
    public static native boolean surfaceChanged(int width, int height);
    /** One frame: the game steps by the elapsed seconds and draws. */
    public static native boolean frame(double elapsedSeconds);
    /** Fingers by id at pixel positions (origin top left), one array entry per finger. */
    public static native boolean touchesBegan(int[] ids, float[] xs, float[] ys);
    public static native boolean touchesMoved(int[] ids, float[] xs, float[] ys);
    public static native boolean touchesEnded(int[] ids, float[] xs, float[] ys);
    public static native boolean touchesCancelled(int[] ids, float[] xs, float[] ys);
    public static native boolean backKey();
    /** Text from the soft keyboard, into the focused edit box. */
    public static native boolean insertText(String text);
    public static native boolean deleteBackward();
    public static native boolean returnKey();
    public static native boolean pause();
    public static native boolean resume();
    /** The surface is gone (its pictures with it). */
    public static native boolean surfaceLost();
    /** A new surface after a loss: the pictures come back on the next frame. */
    public static native boolean surfaceRecreated(int width, int height);
    public static native boolean destroy();
    /** The system is low on memory (onTrimMemory, onLowMemory): pictures nothing shows are released. */
    public static native boolean lowMemory();
    /** The frame as it stands, ARGB, rows from the top, into width * height ints. */
    public static native boolean readFrame(int[] argb);

    // ---- debug and query calls: tests and tools only ----
    public static native boolean debugSeed(long seed);
    /** Fixes the wall clock at an epoch; it then moves with frame time and debugAdvanceClock only. */
    public static native boolean debugFixClock(long epochSeconds);
    /** Moves the fixed clock while no frames come (a paused phone). */
    public static native boolean debugAdvanceClock(double seconds);
    /** The running screen's class ("MainMenuScene"), or "" without one. */
    public static native String debugRunningScreen();

    // ---- core to host ----
    public static void finish() {
        Host h = host;
        if (h != null) h.finish();
    }

    public static void showKeyboard() {
        Host h = host;
        if (h != null) h.showKeyboard();
    }

    public static void hideKeyboard() {
        Host h = host;
        if (h != null) h.hideKeyboard();
    }

    public static void showMessageBox(String title, String text) {
        Host h = host;
        if (h != null) h.showMessageBox(title, text);
    }

    public static void startFailed(String reason) {
        Host h = host;
        if (h != null) h.startFailed(reason);
    }
}
