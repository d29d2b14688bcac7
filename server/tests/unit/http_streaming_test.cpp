/*
 * Runs a real HTTP server on a loopback port and sends it uploads and downloads, both through a
 * client and as raw bytes. The server first sees a request's head and decides whether to answer at
 * once or read the body, into memory or into a spool file, up to a limit. A handler then reports
 * what it found, and the tests compare that with what they sent. The test thread and the server
 * thread share the expected content, so a test sets it before it sends.
 */
#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <filesystem>
#include <fstream>
#include <thread>

#include "http/error_texts.h"
#include "http/file_response.h"
#include "http/server.h"
#include "support/http_client.h"
#include "support/raw_connection.h"
#include "support/temp_dir.h"

namespace korvel::http {
namespace {

namespace asio = boost::asio;

// 6291456 bytes. One test sends exactly this many and another a single byte more.
constexpr std::size_t kUploadLimit = 6 * 1024 * 1024;

// Makes content in which a lost or swapped block shows. The bytes repeat every 251 positions, and
// the division shifts the pattern by one at each 4096-byte block: position 4096 holds 190 where
// the plain pattern would hold 189.
std::string pattern_bytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 4096) % 251);
    return bytes;
}

// Opened as binary, so no byte is translated on the way; a file that cannot be opened reads as
// empty.
std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A server with one spooled upload route ("/up", answers what it found in the file) and one download route
// ("/file", the test's file with the request's Range), on a thread of its own.
class StreamingServer : public ::testing::Test {
  protected:
    void SetUp() override {
        // Created up front because spooled_files lists this folder, and listing one that does not
        // exist throws.
        std::filesystem::create_directories(spool_);
        // The extra 17 bytes make the size, 3145745, no multiple of a round buffer size, so the
        // last piece of a download is a short one.
        download_ = dir_.write("download.bin", pattern_bytes(3 * 1024 * 1024 + 17));
        server_.set_spool_folder(spool_);
        // The first callback gets only the head and chooses how the request goes on. The second is
        // handed each answer to adjust and leaves it alone here.
        server_.start(
            [this](const Request& head) -> asio::awaitable<Admission> {
                if (head.target == "/refused")
                    co_return Admission::answer_now(error_response(403, "recusado"));
                // Only "/up" is spooled. Any other target, "/small" included, may send 1024 bytes,
                // which stay in memory.
                co_return Admission::read(
                    head.target == "/up" ? BodyPlan{kUploadLimit, true} : BodyPlan{1024, false},
                    [this](const Request& request) { return answer(request); });
            },
            [](const Request&, Response&) {});
        // Started once the server is set up, so the server's thread never sees a half-made
        // fixture.
        thread_ = std::thread([this] { io_.run(); });
        // The server was bound to port 0, which lets the system pick a free one, so the real port
        // has to be asked for.
        base_ = "http://127.0.0.1:" + std::to_string(server_.local_endpoint().port());
    }
    asio::awaitable<Response> answer(const Request& request) {
        if (request.target == "/file") {
            co_return file_response(download_, std::filesystem::file_size(download_),
                                    "application/octet-stream", request.header("Range"));
        }
        // Where "/small" ends up when its body is within the limit: the 400 proves that the
        // handler was reached.
        if (!request.spooled) co_return error_response(400, "sem corpo");
        const bool inside = request.spooled->file().parent_path() == spool_;
        // Compares the file on the server's side and sends back only the findings, so the content
        // does not travel twice.
        co_return json_response(200, {{"size", request.spooled->size()},
                                      {"same", read_file(request.spooled->file()) == expected_},
                                      {"in_spool", inside},
                                      {"memory_body", request.body.size()}});
    }
    void TearDown() override {
        // Without the stop, the server would go on accepting and the join would not return. The
        // thread must be over before the members it uses are destroyed.
        io_.stop();
        thread_.join();
    }
    std::size_t spooled_files() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(spool_), {}));
    }

    korvel::testing::TempDir dir_;
    // Built from dir_, which therefore has to be declared first.
    std::filesystem::path spool_ = dir_.path() / "spool";
    std::filesystem::path download_;
    std::string expected_;
    asio::io_context io_;
    HttpServer server_{io_, {asio::ip::make_address("127.0.0.1"), 0}};
    std::thread thread_;
    std::string base_;
};

TEST_F(StreamingServer, AnUploadUpToItsLimitIsSpooledToAFileThatGoesAfterwards) {
    expected_ = pattern_bytes(kUploadLimit);
    korvel::testing::HttpConnection connection(base_);
    const auto answer = connection.send("PUT", "/up", expected_);
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.json()["size"], kUploadLimit);
    EXPECT_EQ(answer.json()["same"], true);
    EXPECT_EQ(answer.json()["in_spool"], true);
    // Nothing may be left in the request's own body: the content went to the file only.
    EXPECT_EQ(answer.json()["memory_body"], 0);
    // By the time the client has its answer, the file is already gone.
    EXPECT_EQ(spooled_files(), 0u);

    // The connection serves on, and a chunked upload is spooled the same way.
    expected_ = "pequeno";
    korvel::testing::RawConnection raw(base_);
    // Two chunks of 3 and 4 bytes, "peq" and "ueno", make the 7 bytes of "pequeno"; the chunk of
    // size 0 ends the body.
    raw.send(
        "PUT /up HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
        "3\r\npeq\r\n4\r\nueno\r\n0\r\n\r\n");
    const auto chunked = raw.read();
    EXPECT_NE(chunked.find("\"size\":7"), std::string::npos) << chunked;
    EXPECT_NE(chunked.find("\"same\":true"), std::string::npos) << chunked;
    EXPECT_EQ(spooled_files(), 0u);
}

TEST_F(StreamingServer, AnUploadPastItsLimitIsRefusedAndLeavesNoFile) {
    expected_ = pattern_bytes(kUploadLimit + 1);
    const auto answer = korvel::testing::http_request(base_, "PUT", "/up", expected_);
    EXPECT_EQ(answer.status, 413);
    EXPECT_EQ(answer.json()["error"], texts::kBodyTooLarge);

    // A route's own limit holds for a declared length too, below the server's default as well as above it.
    const auto small = korvel::testing::http_request(base_, "POST", "/small", std::string(2000, 'x'));
    EXPECT_EQ(small.status, 413);
    EXPECT_EQ(korvel::testing::http_request(base_, "POST", "/small", std::string(1000, 'x')).status, 400)
        << "within the limit, the handler answers";

    // Cut off halfway: the partial file goes too.
    {
        korvel::testing::RawConnection raw(base_);
        // Announces 1000000 bytes and sends 5000; the end of the block closes the connection.
        raw.send("PUT /up HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n" + std::string(5000, 'x'));
    }
    // The server notices the closed connection on its own thread and gives no signal to wait for,
    // so the test allows it some time.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(spooled_files(), 0u);
}

TEST_F(StreamingServer, AClientThatAsksBeforeSendingIsToldToGoOn) {
    expected_ = "corpo";
    korvel::testing::RawConnection raw(base_);
    raw.send(
        "PUT /up HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nExpect: 100-continue\r\nConnection: "
        "close\r\n\r\n");
    // The body has not been sent yet, so the interim answer has to be all that arrives in this
    // time.
    EXPECT_EQ(raw.read(std::chrono::milliseconds(500)), "HTTP/1.1 100 Continue\r\n\r\n");
    raw.send("corpo");
    const auto answer = raw.read();
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    EXPECT_NE(answer.find("\"same\":true"), std::string::npos) << answer;
}

TEST_F(StreamingServer, ARequestAnsweredFromItsHeadHasNoBodyRead) {
    // A large announced body is neither asked for nor read: the answer comes at once and the connection,
    // which could not carry another request, closes.
    korvel::testing::RawConnection raw(base_);
    // Only the head goes out, with 25 MiB announced.
    raw.send("PUT /refused HTTP/1.1\r\nHost: x\r\nContent-Length: 26214400\r\nExpect: 100-continue\r\n\r\n");
    const auto refused = raw.read();
    EXPECT_TRUE(refused.starts_with("HTTP/1.1 403")) << refused;
    EXPECT_EQ(refused.find("100 Continue"), std::string::npos) << refused;
    // Whatever came next on this connection would count as the announced body, so it cannot be
    // used again.
    EXPECT_TRUE(raw.closed());
    EXPECT_EQ(spooled_files(), 0u);

    // Without a body, the same connection serves on.
    korvel::testing::HttpConnection connection(base_);
    // Both requests go over one connection, so the HEAD succeeding shows that the 403 did not end
    // it.
    EXPECT_EQ(connection.send("GET", "/refused").status, 403);
    EXPECT_EQ(connection.send("HEAD", "/file").status, 200);
}

TEST_F(StreamingServer, DownloadsAreStreamedWholeOrByRange) {
    const auto content = read_file(download_);
    const auto size = std::to_string(content.size());
    korvel::testing::HttpConnection connection(base_);

    const auto whole = connection.send("GET", "/file");
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.header("accept-ranges"), "bytes");
    EXPECT_TRUE(whole.body == content);

    // The slice of the file each Range must give; status 200 goes with the whole content.
    struct Case {
        std::string range;
        int status;
        std::size_t first;
        std::size_t length;
    };
    const std::vector<Case> cases = {
        {"bytes=0-99", 206, 0, 100},
        {"bytes=100000-", 206, 100000, content.size() - 100000},
        {"bytes=-10", 206, content.size() - 10, 10},
        {"bytes=5-999999999", 206, 5, content.size() - 5},
        {"bytes=0-1,5-6", 200, 0, content.size()},  // several ranges: the whole file
        {"items=0-1", 200, 0, content.size()},
    };
    for (const auto& c : cases) {
        const auto part = connection.send("GET", "/file", {}, {{"Range", c.range}});
        EXPECT_EQ(part.status, c.status) << c.range;
        EXPECT_TRUE(part.body == content.substr(c.first, c.length)) << c.range;
        if (c.status == 206) {
            // The last position in the header is inclusive, hence the minus one: "bytes=-10" gives
            // bytes 3145735-3145744/3145745.
            EXPECT_EQ(part.header("content-range"), "bytes " + std::to_string(c.first) + "-" +
                                                        std::to_string(c.first + c.length - 1) + "/" + size)
                << c.range;
        }
    }

    // Positions count from 0, so a start equal to the size is one past the last byte. The refusal
    // still tells the client the size.
    const auto past_end = connection.send("GET", "/file", {}, {{"Range", "bytes=" + size + "-"}});
    EXPECT_EQ(past_end.status, 416);
    EXPECT_EQ(past_end.header("content-range"), "bytes */" + size);

    const auto head = connection.send("HEAD", "/file");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("content-length"), size);
    EXPECT_TRUE(head.body.empty());
    // Had the HEAD been followed by a body, its bytes would be taken for the start of this answer.
    EXPECT_EQ(connection.send("GET", "/file", {}, {{"Range", "bytes=1-2"}}).body, content.substr(1, 2))
        << "the connection serves on after a HEAD";
}

}  // namespace
}  // namespace korvel::http
