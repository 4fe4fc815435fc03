/*
 * Exercises common::SystemHttpClient and its request builder against a loopback TestHttpServer
 * that plays back canned bytes. Each case builds a client with tight limits, fetches one path and
 * compares the ok flag, error text, status and body. On POSIX the request text is checked directly
 * through build_http_get_request. On Windows the platform HTTP stack writes and parses the wire
 * format, so the same refusals are checked through get(), and only errors raised by the client's
 * own limits are compared word for word.
 */
#include "common/http_client.h"

#include <gtest/gtest.h>

#include <chrono>

#include "options/http_test_server.h"

using testing_support::TestHttpServer;

namespace {

// Limits small enough for the replies below to cross them. The 32-byte body cap lets 5 bytes pass
// and fails 33. The 512-byte header cap fails a 600-byte header line. A silent server hits the 300
// ms read time-out well before the 3 s total bound.
common::HttpLimits small_limits() {
  common::HttpLimits l;
  l.connect_timeout = std::chrono::milliseconds(2000);
  l.read_timeout = std::chrono::milliseconds(300);
  l.total_timeout = std::chrono::milliseconds(3000);
  l.max_header_bytes = 512;
  l.max_body_bytes = 32;
  return l;
}

// Every fetch asks for the same path with a query and one Accept header. The default argument lets
// most tests share small_limits, while a few pass their own.
common::HttpResponse fetch(TestHttpServer& server, common::HttpLimits limits = small_limits()) {
  common::SystemHttpClient client(limits);
  return client.get("127.0.0.1", server.port(), "/v?x=1", {{"Accept", "*/*"}});
}

#ifndef _WIN32
// The Host header carries the port only when it is not 80, and an IPv6 literal is bracketed: "::1"
// with 8080 gives "[::1]:8080".
TEST(HttpClient, BuildsPlainRequest) {
  EXPECT_EQ(common::build_http_get_request("example.com", 80, "/a?b=c", {{"Accept", "x/y"}}),
            "GET /a?b=c HTTP/1.0\r\nHost: example.com\r\nAccept: x/y\r\n\r\n");
  EXPECT_EQ(common::build_http_get_request("::1", 8080, "/", {}),
            "GET / HTTP/1.0\r\nHost: [::1]:8080\r\n\r\n");
}

// An empty string means refusal. Each of these yields no request at all: a CR LF inside a header
// value, a space in a header name, a path that smuggles a request line or lacks the leading slash,
// and a host that carries a line break.
TEST(HttpClient, RefusesRequestsThatWouldBreakTheProtocol) {
  EXPECT_EQ(common::build_http_get_request("h", 80, "/a", {{"X", "v\r\nCookie: s=1"}}), "");
  EXPECT_EQ(common::build_http_get_request("h", 80, "/a", {{"Bad Name", "v"}}), "");
  EXPECT_EQ(common::build_http_get_request("h", 80, "/a HTTP/1.1\r\n", {}), "");
  EXPECT_EQ(common::build_http_get_request("h", 80, "a", {}), "");
  EXPECT_EQ(common::build_http_get_request("h\r\nX: y", 80, "/", {}), "");
}
#else
// WinHTTP writes the request itself; what would break it is refused before
// anything is sent.
TEST(HttpClient, RefusesRequestsThatWouldBreakTheProtocol) {
  TestHttpServer server(TestHttpServer::body("hello"));
  common::SystemHttpClient client(small_limits());
  const std::uint16_t port = server.port();
  const struct {
    std::string host, path;
    std::vector<common::HttpHeader> headers;
  } cases[] = {
      {"127.0.0.1", "/a", {{"X", "v\r\nCookie: s=1"}}},
      {"127.0.0.1", "/a", {{"Bad Name", "v"}}},
      {"127.0.0.1", "/a HTTP/1.1\r\n", {}},
      {"127.0.0.1", "a", {}},
      {"127.0.0.1\r\nX: y", "/", {}},
  };
  for (const auto& c : cases) {
    common::HttpResponse r = client.get(c.host, port, c.path, c.headers);
    EXPECT_FALSE(r.ok) << c.path;
    EXPECT_EQ(r.error, "invalid request") << c.path;
  }
  // No refused case may reach the server. The log is checked before the valid request, so the
  // count of one below shows that only that request went out.
  EXPECT_TRUE(server.requests().empty());
  // A valid request goes out as HTTP/1.0 with our headers.
  common::HttpResponse r = client.get("127.0.0.1", port, "/v?x=1", {{"Accept", "x/y"}});
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.body, "hello");
  ASSERT_EQ(server.requests().size(), 1u);
  const std::string req = server.requests()[0];
  EXPECT_EQ(req.rfind("GET /v?x=1 HTTP/1.0\r\n", 0), 0u) << req;
  EXPECT_NE(req.find("\r\nAccept: x/y\r\n"), std::string::npos) << req;
}
#endif

// One row of the reply table: the raw bytes the server sends, then either the body expected on
// success or the exact error text, with an empty error marking success.
struct ReplyCase {
  const char* name;
  std::string reply;
  std::string body;   // expected body when the reply is accepted
  const char* error;  // expected reason when it is refused; "" when accepted
};

TEST(HttpClient, Replies) {
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  // The chunked case splits "VER. 1.002" into a 3-byte and a 7-byte chunk, and the second carries
  // an extension after ';' that must be skipped. The Content-Length case drops the bytes past the
  // declared 5. Chunk size 100 is hex for 256 bytes, past the 32-byte cap. A declared length of 33
  // fails on the header alone, although only one body byte follows.
  const ReplyCase cases[] = {
      {"body to close", "HTTP/1.0 200 OK\r\n\r\nhello", "hello", ""},
      {"content length cuts", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA", "hello",
       ""},
      {"bare LF lines", "HTTP/1.0 200 OK\nServer: t\n\nhello", "hello", ""},
      {"chunked", chunked + "3\r\nVER\r\n7;x=y\r\n. 1.002\r\n0\r\n\r\n", "VER. 1.002", ""},
      {"empty 204", "HTTP/1.1 204 No Content\r\n\r\n", "", ""},
      {"truncated by close", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", "",
       "reply body truncated"},
      {"chunked cut short", chunked + "5\r\nhel", "", "incomplete chunked body"},
      {"bad chunk size", chunked + "zz\r\nhello\r\n0\r\n\r\n", "", "malformed chunked body"},
      {"body over the cap", "HTTP/1.0 200 OK\r\n\r\n" + std::string(33, 'x'), "",
       "reply body too large"},
      {"declared over the cap", "HTTP/1.0 200 OK\r\nContent-Length: 33\r\n\r\nx", "",
       "reply body too large"},
      {"chunk over the cap", chunked + "100\r\n" + std::string(256, 'x') + "\r\n0\r\n\r\n", "",
       "reply body too large"},
      {"header over the cap", "HTTP/1.0 200 OK\r\nX: " + std::string(600, 'h') + "\r\n\r\nhi", "",
       "reply header too large"},
      {"conflicting lengths",
       "HTTP/1.0 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc", "",
       "conflicting Content-Length"},
      {"gzip coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nabc", "",
       "unsupported transfer encoding"},
      {"error status", "HTTP/1.1 503 Busy\r\n\r\nhello", "", "HTTP status 503"},
      {"not HTTP", "hello world\r\n\r\n", "", "not an HTTP reply"},
      {"nothing", "", "", "incomplete reply"},
  };
  for (const auto& c : cases) {
#ifdef _WIN32
    // WinHTTP decodes chunked bodies itself and does not tell a cut or
    // malformed one from a complete one (Wine's at least): not checked there.
    if (std::string(c.name) == "chunked cut short" || std::string(c.name) == "bad chunk size")
      continue;
#endif
    TestHttpServer server(TestHttpServer::reply(c.reply));
    common::HttpResponse r = fetch(server);
    // Success is expected exactly when the row's error text is empty.
    EXPECT_EQ(r.ok, *c.error == 0) << c.name << ": " << r.error;
#ifdef _WIN32
    // WinHTTP parses the reply and words its own failures; our limits keep ours.
    const std::string own = c.error;
    // Only errors from the client's own caps, its status check and its short-body check must match
    // exactly. For the rest, only consistency is required: a failure must carry some error text
    // and a success none.
    if (own.find("too large") != std::string::npos || own.rfind("HTTP status", 0) == 0 ||
        own == "reply body truncated") {
      EXPECT_EQ(r.error, c.error) << c.name;
    } else {
      EXPECT_FALSE(r.ok ? !r.error.empty() : r.error.empty()) << c.name << ": " << r.error;
    }
#else
    EXPECT_EQ(r.error, c.error) << c.name;
#endif
    // A refused reply leaves the body empty, even when the server sent one, as in the 503 row.
    EXPECT_EQ(r.body, c.body) << c.name;
  }
}

// The status code is still reported on failure, while the body text "missing" is dropped.
TEST(HttpClient, ErrorStatusIsReported) {
  TestHttpServer server(TestHttpServer::reply("HTTP/1.1 404 Not Found\r\n\r\nmissing"));
  common::HttpResponse r = fetch(server);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.body, "");
}

// The silent handler keeps the connection open without answering, so the 300 ms read time-out ends
// the fetch.
TEST(HttpClient, SilentServerEndsInReadTimeout) {
  TestHttpServer server(TestHttpServer::silent());
  common::HttpResponse r = fetch(server);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "read timed out");
}

// A server that sends one byte now and then never goes silent long enough for
// the read time-out; the bound on the whole exchange ends it.
TEST(HttpClient, TricklingServerEndsAtTheTotalBound) {
  // The header goes out at once, then one byte every 20 ms until the server stops. A failed send
  // ends the loop once the client has closed its side.
  TestHttpServer server([](int fd, const std::string&, const std::atomic<bool>& stop) {
    TestHttpServer::send_all(fd, "HTTP/1.0 200 OK\r\n\r\n");
    while (!stop) {
      if (::send(fd, "x", 1, MSG_NOSIGNAL) != 1) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  });
  // The read time-out is raised to 2 s and the body cap to 1 MiB, so neither can fire; at 20 ms
  // per byte, 400 ms brings only about 20 bytes. Only the total bound can end the exchange, and it
  // is expected to be reported with the read time-out wording.
  common::HttpLimits l = small_limits();
  l.max_body_bytes = 1 << 20;
  l.read_timeout = std::chrono::milliseconds(2000);
  l.total_timeout = std::chrono::milliseconds(400);
  common::HttpResponse r = fetch(server, l);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "read timed out");
}

// closed_port returns a loopback port that was just released, so the connection is refused. The
// error only has to mention connect.
TEST(HttpClient, ConnectionRefused) {
  common::SystemHttpClient client(small_limits());
  common::HttpResponse r = client.get("127.0.0.1", testing_support::closed_port(), "/", {});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("connect"), std::string::npos) << r.error;
}

// A name under the reserved .invalid domain never resolves, so the failure comes from the name
// lookup.
TEST(HttpClient, NameThatDoesNotResolve) {
  common::SystemHttpClient client(small_limits());
  common::HttpResponse r = client.get("no-such-host.invalid", 80, "/", {});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("name lookup"), std::string::npos) << r.error;
}

}  // namespace
