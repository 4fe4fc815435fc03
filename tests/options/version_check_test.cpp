/*
 * Tests for the check for a newer software version. Conv_Version turns the text the vendor server
 * sends into a number, and is_newer_version compares it with the running version. Check_Version
 * sends one HTTP GET through an HttpClient and reduces every failed exchange to "no newer
 * version". The vendor host is taken from an environment variable when that variable parses as an
 * endpoint, and the fixed host otherwise. The network tests run against a loopback TestHttpServer,
 * which records every request it receives.
 */
#include "options/version_check.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "options/http_test_server.h"

#ifdef _WIN32
#include <cstdlib>
// The C runtime's environment under the POSIX names.
inline int setenv(const char* name, const char* value, int) { return ::_putenv_s(name, value); }
// With an empty value, _putenv_s removes the variable from the C runtime's environment, so this
// call behaves like unsetenv for the fixture's TearDown.
inline int unsetenv(const char* name) { return ::_putenv_s(name, ""); }
#endif

using testing_support::TestHttpServer;

namespace {

// Bounded timeouts keep each failing exchange short; the silent-server test depends on the read or
// total limit ending the wait instead of blocking.
common::HttpLimits short_limits() {
  common::HttpLimits l;
  l.connect_timeout = std::chrono::milliseconds(2000);
  l.read_timeout = std::chrono::milliseconds(300);
  l.total_timeout = std::chrono::milliseconds(3000);
  return l;
}

// Uses the real system client against the loopback server, so the request bytes and the reply
// parsing are both exercised, and returns the yes/no decision of Check_Version.
bool check_against(TestHttpServer& server) {
  common::SystemHttpClient client(short_limits());
  return options::Check_Version(client, {"127.0.0.1", server.port()});
}

// The table implies the rule: keep the text after the first blank (or the whole text), trim it,
// require five characters, take the first as the thousands digit, skip the second, and read the
// next three as an integer. For example, "1.0025" keeps "1.002", giving 1 * 1000 + 2 = 1002.
TEST(ConvVersion, Cases) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"VER. 1.002", 1002},
      {"1.000", 1000},
      {"VER. 1.0025", 1002},     // characters after the fifth are ignored
      {"VER.   1.002  ", 1002},  // the part after the first blank is trimmed
      {"ver. 0.999", 999},
      {"VER. 10.00", -1},  // "1.00" is no integer
      {"VER. 2", -1},      // fewer than five characters
      {"VER. 1.0a2", -1},
      {"", -1},
      {"1.00", -1},
      {"VER.", -1},       // no blank: the whole text, too short
      {"V 2-000", 2000},  // the second character is skipped whatever it is
  };
  for (const auto& c : cases) EXPECT_EQ(options::Conv_Version(c.text), c.value) << c.text;
}

// Only a value strictly above the running "1.000" counts as newer. Equal, lower and unconvertible
// answers are false, and surrounding blanks, tabs and line ends are trimmed before conversion, as
// the "\r\n VER. 1.002 \r\n" case shows.
TEST(VersionCheck, NewerDecision) {
  const struct {
    const char* answer;
    bool newer;
  } cases[] = {
      {"VER. 1.002", true},
      {"ver. 0.000", false},
      {"Ver. 0.000", false},
      {"VER. 0.000", false},
      {"VER. 1.000", false},
      {"VER. 0.999", false},
      {"VER. 1.001", true},
      {"VER. 10.00", false},
      {"2.000", true},
      {"VER. 2", false},
      {"", false},
      {" \r\n\t", false},
      {"\r\n VER. 1.002 \r\n", true},
      {"garbage", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(options::is_newer_version(c.answer, "1.000"), c.newer) << '"' << c.answer << '"';
}

// The request must be a bare HTTP/1.0 GET carrying the query, a Host header that includes the
// port, the fixed Accept list, and no cookie.
TEST(VersionCheck, SendsTheVersionQuery) {
  TestHttpServer server(TestHttpServer::body("VER. 1.002"));
  EXPECT_TRUE(check_against(server));
  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 1u);
  const std::string& r = reqs[0];
  EXPECT_EQ(r.substr(0, r.find("\r\n")),
            "GET /home/download/GetversionSW.asp?nomesw=CF40710 HTTP/1.0");
  EXPECT_NE(r.find("\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"),
            std::string::npos);
  EXPECT_NE(
      r.find("\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"),
      std::string::npos)
      << r;
  EXPECT_EQ(r.find("Cookie"), std::string::npos);
  // The first empty line must be the last four bytes, so nothing is sent after the headers.
  EXPECT_EQ(r.size() - 4, r.find("\r\n\r\n"));  // no body
}

// reply holds the raw bytes the server sends, status line included, so malformed and non-200
// replies can be tested.
struct ServerCase {
  const char* name;
  std::string reply;
  bool newer;
};

// Only a 200 reply whose body holds a newer version yields true; 404, 500 and 302 bodies are
// ignored even when they name 9.999. The one-request check shows that the redirect is not followed
// and that nothing is retried.
TEST(VersionCheck, AnswersOfARealServer) {
  const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";
  const ServerCase cases[] = {
      {"newer", ok + "VER. 1.002", true},
      {"zero lower case", ok + "ver. 0.000", false},
      {"two digits before the point", ok + "VER. 10.00", false},
      {"no prefix", ok + "2.000", true},
      {"too short", ok + "VER. 2", false},
      {"equal", ok + "VER. 1.000", false},
      {"with line end", ok + "VER. 1.001\r\n", true},
      {"content length", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nVER. 1.002", true},
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 10\r\n\r\nVER. 9.999", false},
      {"server error", "HTTP/1.1 500 Internal Server Error\r\n\r\nVER. 9.999", false},
      {"redirect", "HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\nVER. 9.999", false},
      {"no HTTP at all", "VER. 9.999", false},
      {"closed without reply", "", false},
  };
  for (const auto& c : cases) {
    TestHttpServer server(TestHttpServer::reply(c.reply));
    EXPECT_EQ(check_against(server), c.newer) << c.name;
    EXPECT_EQ(server.requests().size(), 1u) << c.name;
  }
}

// The server accepts the connection and reads the request but never answers. The client's timeout
// must end the exchange and produce false.
TEST(VersionCheck, SilentServerCountsAsNoNewerVersion) {
  TestHttpServer server(TestHttpServer::silent());
  EXPECT_FALSE(check_against(server));
  EXPECT_EQ(server.requests().size(), 1u);
}

// Nothing listens on closed_port(), so the connection is refused; this must give false rather than
// an exception.
TEST(VersionCheck, UnreachableServerCountsAsNoNewerVersion) {
  common::SystemHttpClient client(short_limits());
  EXPECT_FALSE(options::Check_Version(client, {"127.0.0.1", testing_support::closed_port()}));
}

// A client that throws is a failed exchange as well.
class ThrowingClient : public common::HttpClient {
 public:
  common::HttpResponse get(const std::string&, std::uint16_t, const std::string&,
                           const std::vector<common::HttpHeader>&) override {
    // Check_Version must catch exceptions from the client and report no newer version.
    throw std::runtime_error("network down");
  }
};

TEST(VersionCheck, ThrowingClientCountsAsNoNewerVersion) {
  ThrowingClient client;
  EXPECT_FALSE(options::Check_Version(client, {"example.invalid", 80}));
}

// A port is optional and defaults to 80, and must be decimal and within 1..65535. Brackets mark an
// IPv6 host with a port; a bare "::1" is taken as a whole host. Empty hosts, blanks and slashes
// are refused.
TEST(VendorEndpoint, Parse) {
  using options::VendorEndpoint;
  const struct {
    const char* text;
    std::optional<VendorEndpoint> ep;
  } cases[] = {
      {"www.example.com", VendorEndpoint{"www.example.com", 80}},
      {"127.0.0.1:8080", VendorEndpoint{"127.0.0.1", 8080}},
      {"[::1]:81", VendorEndpoint{"::1", 81}},
      {"[::1]", VendorEndpoint{"::1", 80}},
      {"::1", VendorEndpoint{"::1", 80}},
      {"", std::nullopt},
      {"host:", std::nullopt},
      {"host:0", std::nullopt},
      {"host:65536", std::nullopt},
      {"host:8a", std::nullopt},
      {":80", std::nullopt},
      {"a b:80", std::nullopt},
      {"host/path", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(options::parse_vendor_endpoint(c.text), c.ep) << c.text;
}

class VendorHostVariable : public ::testing::Test {
 protected:
  // Removing the variable after each test keeps a value set here from changing later tests.
  void TearDown() override { ::unsetenv(options::kVendorHostVariable); }
};

// Both an unset variable and one that fails to parse fall back to the fixed vendor endpoint on
// port 80.
TEST_F(VendorHostVariable, DefaultIsTheVendorHost) {
  ::unsetenv(options::kVendorHostVariable);
  EXPECT_EQ(options::vendor_endpoint(), (options::VendorEndpoint{"www.zozevoride.com", 80}));
  ::setenv(options::kVendorHostVariable, "bad:port", 1);
  EXPECT_EQ(options::vendor_endpoint(), (options::VendorEndpoint{"www.zozevoride.com", 80}));
}

// The argument-less Check_Version reads the variable, so the check goes to the local server, where
// "VER. 1.001" is newer than 1.000.
TEST_F(VendorHostVariable, PointsTheDefaultCheckElsewhere) {
  TestHttpServer server(TestHttpServer::body("VER. 1.001"));
  ::setenv(options::kVendorHostVariable, ("127.0.0.1:" + std::to_string(server.port())).c_str(), 1);
  EXPECT_TRUE(options::Check_Version());
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(VersionCheck, DownloadPageUrl) {
  EXPECT_EQ(options::download_page_url(),
            "http://www.zozevoride.com/Home/download/download.asp#GW40710");
}

}  // namespace
