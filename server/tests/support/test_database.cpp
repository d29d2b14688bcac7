/*
 * Gives each TestDatabase a database of its own, with the engine chosen by an environment
 * variable. Without a server it is a SQLite file in the temporary folder; with one, administer
 * creates a uniquely named PostgreSQL database, and the destructor drops it.
 */
#include "support/test_database.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "storage/open_database.h"

namespace korvel::testing {
namespace {

// Runs one statement outside a transaction (CREATE and DROP DATABASE cannot run in one).
void administer(const std::string& server, const std::string& statement) {
    // Connects to the "postgres" database because the one being created does not exist yet, and
    // PostgreSQL refuses to drop the database a session is connected to.
    PGconn* connection = PQconnectdb((server + "/postgres").c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(connection);
        PQfinish(connection);
        throw std::runtime_error("cannot reach the test database server: " + message);
    }
    PGresult* result = PQexec(connection, statement.c_str());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    // Copied before PQfinish, which frees the text the connection owns.
    const std::string message = PQerrorMessage(connection);
    PQclear(result);
    PQfinish(connection);
    if (!ok) throw std::runtime_error(statement + ": " + message);
}

}  // namespace

TestDatabase::TestDatabase() {
    const char* server = std::getenv("KORVEL_TEST_POSTGRES");
    // A variable that is set but empty counts as unset.
    if (!server || !*server) {
        database_ = storage::open_database(dir_.path() / "k.db", 4);
        return;
    }
    static std::atomic<int> next{0};
    server_ = server;
    // The process id separates test programs running side by side, the counter separates databases
    // within one: the second in process 4242 is korvel_test_4242_2.
    name_ = "korvel_test_" + std::to_string(::getpid()) + "_" + std::to_string(++next);
    administer(server_, "CREATE DATABASE " + name_);
    database_ = storage::open_database(server_ + "/" + name_, 4);
}

TestDatabase::~TestDatabase() {
    // Let go of the database before dropping it; FORCE ends sessions that are still connected.
    database_.reset();
    if (server_.empty()) return;
    try {
        administer(server_, "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception&) {
        // The cluster is thrown away after the run anyway.
    }
}

}  // namespace korvel::testing
