package com.zilvo.phone;

import com.nubrix.host.CallLog;
import com.zilvo.engine.EngineView;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStreamWriter;
import java.io.Writer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.List;
import javax.imageio.ImageIO;

/**
 * The phone host without a phone: loads the core, hands it a surface as an activity would, and plays a
 * script of zilvo's lines through the engine view's native methods only. Every call the core makes to the
 * host (the view's and the publisher bridge's) goes to host.log in the data folder, one line each.
 *
 * <pre>
 * PhoneHost --library LIB --resources DIR --data-dir DIR [--size WxH] [--max-texture N] [--seed N]
 *           [--clock EPOCH] --script FILE
 * </pre>
 * Exits 0 at the end of the script, on quit or when the game asks the host to finish; 1 naming the line that
 * failed (or when the core did not start); 2 for a bad command line.
 */
public final class PhoneHost implements EngineView.Host {
    static final double FRAME = 1.0 / 60;
    static final double MAX_SECONDS = 1e9;

    private final File hostLog;
    private boolean finishAsked = false;
    private boolean paused = false;
    private String startFailure = null;
    private int width = 1024;
    private int height = 800;

    private PhoneHost(File dataDir) {
        this.hostLog = new File(dataDir, "host.log");
    }

    // ---- what the core asks of the host ----
    @Override public void finish() { finishAsked = true; CallLog.record("EngineView", "finish"); }
    @Override public void showKeyboard() { CallLog.record("EngineView", "showKeyboard"); }
    @Override public void hideKeyboard() { CallLog.record("EngineView", "hideKeyboard"); }
    @Override public void showMessageBox(String title, String text) {
        CallLog.record("EngineView", "showMessageBox", title, text);
    }
    @Override public void startFailed(String reason) {
        startFailure = reason;
        CallLog.record("EngineView", "startFailed", reason);
    }

    /** Appends the calls recorded since the last time to the host log. */
    private void flushLog() {
        List<String> calls = CallLog.take();
        if (calls.isEmpty()) return;
        try (Writer w = new OutputStreamWriter(new FileOutputStream(hostLog, true), StandardCharsets.UTF_8)) {
            for (String call : calls) w.write(call + "\n");
        } catch (IOException e) {
            System.err.println("zilvo-phone: cannot write " + hostLog + ": " + e.getMessage());
        }
    }

    // ---- design points to the surface's pixels, as the view's fixed-width design resolution maps them ----
    private float scale() { return width / 1024.0f; }
    private float designHeight() { return (float) Math.ceil((double) height * 1024 / width - 1e-9); }
    private float pixelX(double x) { return (float) x * scale(); }
    private float pixelY(double y) { return (designHeight() - (float) y) * scale(); }

    private static boolean touch(String phase, int id, float x, float y) {
        int[] ids = {id};
        float[] xs = {x};
        float[] ys = {y};
        switch (phase) {
            case "began": return EngineView.touchesBegan(ids, xs, ys);
            case "moved": return EngineView.touchesMoved(ids, xs, ys);
            case "ended": return EngineView.touchesEnded(ids, xs, ys);
            default: return EngineView.touchesCancelled(ids, xs, ys);
        }
    }

    /** Whole 1/60 s frames for `seconds`; in the background no frames come, but the clock moves on. */
    private void advance(double seconds) {
        long frames = (long) Math.ceil(seconds / FRAME - 1e-6);
        for (long i = 0; i < frames && !finishAsked; i++) {
            if (paused) {
                EngineView.debugAdvanceClock(FRAME);
            } else {
                EngineView.frame(FRAME);
            }
        }
    }

    private void screenshot(String path) throws IOException {
        int[] argb = new int[width * height];
        if (!EngineView.readFrame(argb)) throw new IOException("the view gave no frame");
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
        image.setRGB(0, 0, width, height, argb, 0, width);
        File file = new File(path).getAbsoluteFile();
        File parent = file.getParentFile();
        if (parent != null) Files.createDirectories(parent.toPath());
        if (!ImageIO.write(image, "png", file)) throw new IOException("no PNG writer");
    }

    private static double seconds(String[] w, String line) {
        if (w.length != 2) throw new IllegalArgumentException(w[0] + " wants one number of seconds");
        double s;
        try {
            s = Double.parseDouble(w[1]);
        } catch (NumberFormatException e) {
            s = Double.NaN;
        }
        if (Double.isNaN(s) || Double.isInfinite(s) || s < 0)
            throw new IllegalArgumentException(w[0] + ": \"" + w[1] + "\" is not a number of seconds");
        if (s > MAX_SECONDS)
            throw new IllegalArgumentException(w[0] + " takes at most " + (long) MAX_SECONDS + " seconds at a time");
        return s;
    }

    private static double number(String text, String what) {
        try {
            double v = Double.parseDouble(text);
            if (!Double.isNaN(v) && !Double.isInfinite(v)) return v;
        } catch (NumberFormatException e) {
            // reported below
        }
        throw new IllegalArgumentException(what);
    }

    /** Runs one line; false ends the script (quit). A failure throws with the message for the line. */
    private boolean run(String line) throws IOException {
        String[] w = line.trim().split("[ \\t\\u000b\\f\\r]+");
        String rest = line.trim().length() > w[0].length() ? line.trim().substring(w[0].length()).trim() : "";
        switch (w[0]) {
            case "wait":
                advance(seconds(w, line));
                return true;
            case "tap":
            case "down":
            case "up": {
                if (w.length != 3) throw new IllegalArgumentException(w[0] + " wants X Y in design points");
                float x = pixelX(number(w[1], w[0] + " wants X Y in design points"));
                float y = pixelY(number(w[2], w[0] + " wants X Y in design points"));
                boolean ok = true;
                if (w[0].equals("tap")) {
                    ok = touch("began", 0, x, y) && touch("ended", 0, x, y);
                } else if (w[0].equals("down")) {
                    ok = touch("began", 0, x, y);
                } else {
                    ok = touch("moved", 0, x, y) && touch("ended", 0, x, y);
                }
                if (!ok) throw new IllegalArgumentException(w[0] + ": the view took no touch");
                return true;
            }
            case "key":
                if (w.length == 2 && w[1].equals("back")) {
                    if (!EngineView.backKey()) throw new IllegalArgumentException("key back: the view took no key");
                } else if (w.length == 2 && w[1].equals("return")) {
                    if (!EngineView.returnKey()) throw new IllegalArgumentException("key return: no edit box has focus");
                } else {
                    throw new IllegalArgumentException("key wants back or return");
                }
                return true;
            case "type":
                if (rest.isEmpty()) throw new IllegalArgumentException("type wants a text");
                if (!EngineView.insertText(rest)) throw new IllegalArgumentException("type: no edit box has focus");
                return true;
            case "background":
                EngineView.pause();
                paused = true;
                return true;
            case "foreground":
                EngineView.resume();
                paused = false;
                return true;
            case "screenshot":
                if (w.length != 2) throw new IllegalArgumentException("screenshot wants one file");
                try {
                    screenshot(w[1]);
                } catch (IOException e) {
                    throw new IllegalArgumentException("screenshot: cannot write " + w[1] + ": " + e.getMessage());
                }
                return true;
            case "expect-screen": {
                if (w.length != 2) throw new IllegalArgumentException("expect-screen wants one screen name");
                String screen = EngineView.debugRunningScreen();
                if (!w[1].equals(screen)) {
                    throw new IllegalArgumentException("expect-screen: running screen is "
                        + (screen == null || screen.isEmpty() ? "nothing" : screen) + ", not " + w[1]);
                }
                return true;
            }
            case "quit":
                return false;
            default:
                throw new IllegalArgumentException("unknown command \"" + w[0] + "\"");
        }
    }

    private static void usage(String message) {
        System.err.println("zilvo-phone: " + message);
        System.err.println("usage: zilvo-phone --resources DIR --data-dir DIR [--size WxH] [--max-texture N]"
            + " [--seed N] [--clock EPOCH] --script FILE");
        System.exit(2);
    }

    public static void main(String[] args) throws IOException {
        String library = null, resources = null, dataDir = null, script = null;
        String size = "1024x800";
        long seed = 0, clock = 0;
        boolean hasSeed = false, hasClock = false;
        int maxTexture = 0;
        for (int i = 0; i < args.length; i++) {
            String a = args[i];
            if (i + 1 >= args.length) usage(a + " wants a value");
            String v = args[++i];
            try {
                switch (a) {
                    case "--library": library = v; break;
                    case "--resources": resources = v; break;
                    case "--data-dir": dataDir = v; break;
                    case "--script": script = v; break;
                    case "--size": size = v; break;
                    case "--max-texture": maxTexture = Integer.parseInt(v); break;
                    case "--seed": seed = Long.parseLong(v); hasSeed = true; break;
                    case "--clock": clock = Long.parseLong(v); hasClock = true; break;
                    default: usage("unknown option " + a);
                }
            } catch (NumberFormatException e) {
                usage(a + " wants a whole number, not " + v);
            }
        }
        if (library == null || resources == null || dataDir == null || script == null)
            usage("--resources, --data-dir and --script are needed");
        String[] wh = size.split("x");
        int width = 0, height = 0;
        try {
            if (wh.length == 2) {
                width = Integer.parseInt(wh[0]);
                height = Integer.parseInt(wh[1]);
            }
        } catch (NumberFormatException e) {
            width = 0;
        }
        if (width <= 0 || height <= 0) usage("--size wants WxH in pixels, not " + size);

        List<String> lines;
        try {
            lines = Files.readAllLines(new File(script).toPath(), StandardCharsets.UTF_8);
        } catch (IOException e) {
            System.err.println("zilvo-phone: cannot read the script " + script + ": " + e.getMessage());
            System.exit(1);
            return;
        }
        File data = new File(dataDir).getAbsoluteFile();
        Files.createDirectories(data.toPath());

        System.load(new File(library).getAbsolutePath());
        PhoneHost host = new PhoneHost(data);
        host.width = width;
        host.height = height;
        EngineView.setHost(host);
        if (hasSeed) EngineView.debugSeed(seed);
        if (hasClock) EngineView.debugFixClock(clock);
        // What an activity does when its surface comes: start the core on it, then the first frame, which
        // shows the first scene (so line 1 already sees it).
        boolean started = EngineView.surfaceCreated(width, height, new File(resources).getAbsolutePath(),
                                                    data.getPath(), maxTexture);
        host.flushLog();
        if (!started) {
            System.err.println("zilvo-phone: the core did not start: "
                + (host.startFailure != null ? host.startFailure : "no reason given"));
            System.exit(1);
        }
        EngineView.frame(FRAME);
        int status = 0;
        for (int n = 0; n < lines.size() && !host.finishAsked; n++) {
            String line = lines.get(n).trim();
            if (line.isEmpty() || line.startsWith("#")) continue;
            try {
                if (!host.run(line)) break;
            } catch (IllegalArgumentException e) {
                System.err.println(script + ":" + (n + 1) + ": " + e.getMessage());
                status = 1;
                break;
            } finally {
                host.flushLog();
            }
        }
        // The activity goes away: paused, its surface gone, destroyed (the settings are saved there).
        EngineView.pause();
        EngineView.surfaceLost();
        if (!EngineView.destroy() && status == 0) {
            System.err.println("zilvo-phone: the settings could not be saved");
            status = 1;
        }
        host.flushLog();
        System.exit(status);
    }
}
