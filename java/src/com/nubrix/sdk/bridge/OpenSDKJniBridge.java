package com.nubrix.sdk.bridge;

/** The payment SDK's report back to the core. */
public final class OpenSDKJniBridge {
    private OpenSDKJniBridge() {}

    public static native void onTransactionTriggered(TransactionResult result, String customString);
}
