#pragma once

#include <boost/asio/io_context.hpp>

#include "config/settings.h"
#include "modules/module_context.h"
#include "support/test_database.h"

namespace korvel::testing {

// What installing the service's modules takes, in this process: a fresh database, a blob folder, mail and
// keys in the database's folder, and `modules_`, a module context on all of it.
class ModuleHarness {
  protected:
    // Another context on the same infrastructure, with nothing installed yet.
    ModuleContext new_context() {
        return {.settings = settings_,
                .router = router_,
                .sockets = sockets_,
                .database = *db_,
                .blobs = blobs_,
                .pool = pool_,
                .executor = io_.get_executor(),
                .port = 8080};
    }

    TestDatabase db_;
    storage::FolderBlobStore blobs_{db_.folder() / "blobs"};
    config::Settings settings_ = [this] {
        config::Settings settings;
        settings.outbox_dir = db_.folder() / "outbox";
        settings.secret_key_file = db_.folder() / "secret.key";
        return settings;
    }();
    BlockingPool pool_{2};
    boost::asio::io_context io_;
    http::Router router_;
    realtime::SocketServer sockets_;
    ModuleContext modules_ = new_context();
};

}  // namespace korvel::testing
