#pragma once
// One SQLite connection of the cloud's store and the statements prepared on it. Used by one
// thread at a time: the store lends it out.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace localcloud {

class StoreConnection {
public:
    explicit StoreConnection(const std::string& path);
    StoreConnection(const StoreConnection&) = delete;
    StoreConnection& operator=(const StoreConnection&) = delete;

    // A kept statement, reset and unbound when the lease ends: a statement left mid-way would hold
    // its read open, and later reads on the connection would see that old snapshot.
    class Lease {
    public:
        explicit Lease(SQLite::Statement& statement) : statement_(statement) {}
        ~Lease() {
            statement_.tryReset();
            statement_.clearBindings();
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        SQLite::Statement& operator*() const { return statement_; }
        SQLite::Statement* operator->() const { return &statement_; }

    private:
        SQLite::Statement& statement_;
    };

    // `sql` is a literal: its text is the key of the prepared statement.
    Lease statement(std::string_view sql);
    SQLite::Database& database() { return db_; }

private:
    SQLite::Database db_;
    std::unordered_map<std::string_view, std::unique_ptr<SQLite::Statement>> statements_;
};

}  // namespace localcloud
