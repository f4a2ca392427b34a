package com.nubrix.sdk.bridge;

/** The outcome of a payment: status is "Completed", "Pending" or "Fail". */
public final class TransactionResult {
    public String status;
    public String priceCode;

    public TransactionResult(String status, String priceCode) {
        this.status = status;
        this.priceCode = priceCode;
    }
}
