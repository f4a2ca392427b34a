package com.zilvo.test;

import com.zilvo.engine.EngineView;
import java.io.File;
import java.util.ArrayList;
import java.util.List;

/**
 * The engine view's natives through real JNI (run with -Xcheck:jni): what a careless host can hand them
 * (nulls, arrays that do not match, calls in the wrong order) is refused with false, never a crash, and a
 * failed start reaches the host. Arguments: the core library, the resources folder, a scratch folder.
 */
public final class EngineViewJniTest {
    private static int failed = 0;
    private static final List<String> hostCalls = new ArrayList<>();

    private static void check(String what, boolean ok) {
        if (!ok) {
            failed++;
            System.out.println("FAILED " + what);
        }
    }

    public static void main(String[] args) {
        System.load(new File(args[0]).getAbsolutePath());
        String resources = new File(args[1]).getAbsolutePath();
        File data = new File(args[2], "engine_view_jni");
        EngineView.setHost(new EngineView.Host() {
            @Override public void finish() { hostCalls.add("finish"); }
            @Override public void showKeyboard() { hostCalls.add("showKeyboard"); }
            @Override public void hideKeyboard() { hostCalls.add("hideKeyboard"); }
            @Override public void showMessageBox(String title, String text) { hostCalls.add("alert"); }
            @Override public void startFailed(String reason) { hostCalls.add("startFailed:" + reason); }
        });
        int[] one = {0};
        float[] at = {10f};
        int[] frame = new int[1024 * 800];

        check("frame before the surface", !EngineView.frame(1.0 / 60));
        check("touches before the surface", !EngineView.touchesBegan(one, at, at));
        check("readFrame before the surface", !EngineView.readFrame(frame));
        check("a low-memory warning before the surface", !EngineView.lowMemory());
        check("a null resource folder", !EngineView.surfaceCreated(1024, 800, null, data.getPath(), 0));
        check("a zero size", !EngineView.surfaceCreated(0, 0, resources, data.getPath(), 0));
        check("a missing resource folder",
              !EngineView.surfaceCreated(1024, 800, resources + "/missing", data.getPath(), 0));
        check("the host told of three failed starts", hostCalls.size() == 3
              && hostCalls.get(2).startsWith("startFailed:the resources folder"));

        check("a good start", EngineView.surfaceCreated(1024, 800, resources, data.getPath(), 4096));
        check("a second surface", !EngineView.surfaceCreated(1024, 800, resources, data.getPath(), 4096));
        check("a frame", EngineView.frame(1.0 / 60));
        check("the splash runs", "Nubrix::SplashMenu".equals(EngineView.debugRunningScreen()));
        check("null touch arrays", !EngineView.touchesBegan(null, at, at));
        check("touch arrays of different lengths", !EngineView.touchesMoved(one, new float[2], at));
        check("an empty touch event", !EngineView.touchesEnded(new int[0], new float[0], new float[0]));
        check("two fingers at once", EngineView.touchesBegan(new int[] {3, 4}, new float[] {5, 6}, new float[] {7, 8})
              && EngineView.touchesCancelled(new int[] {3, 4}, new float[] {5, 6}, new float[] {7, 8}));
        check("null text", !EngineView.insertText(null));
        check("text with no box focused", !EngineView.insertText("abc"));
        check("readFrame into null", !EngineView.readFrame(null));
        check("readFrame into a short array", !EngineView.readFrame(new int[5]));
        check("readFrame", EngineView.readFrame(frame));
        boolean drawn = false;
        for (int p : frame) drawn |= (p & 0xffffff) != 0;
        check("the splash is drawn", drawn);
        check("a turned phone", EngineView.surfaceChanged(800, 1024) && EngineView.frame(1.0 / 60)
              && EngineView.readFrame(new int[800 * 1024]));
        check("a low-memory warning", EngineView.lowMemory() && EngineView.frame(1.0 / 60));
        check("the surface lost", EngineView.surfaceLost() && !EngineView.frame(1.0 / 60));
        check("the surface recreated", EngineView.surfaceRecreated(1024, 800) && EngineView.frame(1.0 / 60)
              && EngineView.readFrame(frame));
        check("destroy", EngineView.destroy());
        check("touches after destroy", !EngineView.touchesBegan(one, at, at));
        check("a start after destroy", !EngineView.surfaceCreated(1024, 800, resources, data.getPath(), 0));
        check("the screen after destroy", "".equals(EngineView.debugRunningScreen()));
        System.out.println(failed == 0 ? "all passed" : failed + " failed");
        System.exit(failed == 0 ? 0 : 1);
    }
}
