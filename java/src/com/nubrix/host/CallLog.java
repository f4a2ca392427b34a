package com.nubrix.host;

import java.util.ArrayList;
import java.util.List;

/** Every static host method records its call here, as "Class.method(arg, arg)", so the harness can check the wire. */
public final class CallLog {
    private static final List<String> calls = new ArrayList<>();

    private CallLog() {}

    public static synchronized void record(String cls, String method, Object... args) {
        StringBuilder line = new StringBuilder(cls).append('.').append(method).append('(');
        for (int i = 0; i < args.length; i++) {
            if (i > 0) line.append(", ");
            line.append(args[i]);
        }
        calls.add(line.append(')').toString());
    }

    public static synchronized List<String> take() {
        List<String> out = new ArrayList<>(calls);
        calls.clear();
        return out;
    }
}
