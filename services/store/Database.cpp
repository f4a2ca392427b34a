/*
 * Reads integers from cells, ends write transactions and shares a bounded set of connections among
 * threads. open_ counts idle and leased connections together; it and idle_ change only under
 * mutex_. A lease ends through giveBack, which keeps the connection, or forget, which frees its
 * slot, and both wake one waiter.
 */
#include "services/store/Database.h"

#include <cerrno>
#include <cstdlib>
#include <exception>

namespace services {

int64_t Cell::asInteger() const {
    if (null || text.empty()) return 0;
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return 0;
    return value;
}

WriteTransaction::~WriteTransaction() {
    if (done_) return;
    try {
        db_.rollback();
    } catch (const StoreError&) {
        // The connection is already broken; its lease discards it.
    }
}

void WriteTransaction::commit() {
    // done_ is set only after the store's commit returns, so a commit that throws is still rolled
    // back by the destructor.
    db_.commit();
    done_ = true;
}

ConnectionPool::Lease::Lease(ConnectionPool& pool, std::unique_ptr<Database> db)
    : pool_(&pool), db_(std::move(db)), exceptionsAtStart_(std::uncaught_exceptions()) {}

ConnectionPool::Lease::~Lease() {
    if (!db_) return;
    // Counts are compared because a lease may itself be taken while an earlier exception unwinds.
    if (std::uncaught_exceptions() > exceptionsAtStart_) {
        db_.reset();  // may be broken: closed, not reused
        pool_->forget();
        return;
    }
    pool_->giveBack(std::move(db_));
}

ConnectionPool::Lease ConnectionPool::lease() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!returned_.wait_for(lock, wait_, [this] { return !idle_.empty() || open_ < maxOpen_; }))
            throw StoreUnavailable("no store connection came free in time");
        if (!idle_.empty()) {
            std::unique_ptr<Database> db = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(db));
        }
        // The slot is reserved under the lock and the slow opening happens outside it; a failed
        // opening gives the slot back.
        ++open_;
    }
    try {
        return Lease(*this, opener_());
    } catch (...) {
        forget();
        throw;
    }
}

void ConnectionPool::giveBack(std::unique_ptr<Database> db) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        idle_.push_back(std::move(db));
    }
    returned_.notify_one();
}

void ConnectionPool::forget() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --open_;
    }
    returned_.notify_one();
}

}  // namespace services
