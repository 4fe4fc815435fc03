#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/http_client.h"
#include "options/http_test_server.h"

using testing_support::TestHttpServer;

namespace {

#ifdef _WIN32
int setenv(const char* name, const char* value, int) { return ::_putenv_s(name, value); }
int unsetenv(const char* name) { return ::_putenv_s(name, ""); }
#else
using ::setenv;
using ::unsetenv;
#endif

// A proxy named by the environment is not used: the version query goes to the
// server itself, and only the headers the caller gives are sent.
TEST(HttpClientEnvironment, ProxyVariablesAreIgnored) {
  const std::string proxy = "http://127.0.0.1:" + std::to_string(testing_support::closed_port());
  setenv("http_proxy", proxy.c_str(), 1);
  setenv("ALL_PROXY", proxy.c_str(), 1);
  TestHttpServer server(TestHttpServer::body("VER. 1.002"));
  common::SystemHttpClient client;
  common::HttpResponse r = client.get("127.0.0.1", server.port(), "/v", {});
  unsetenv("http_proxy");
  unsetenv("ALL_PROXY");
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.body, "VER. 1.002");
  ASSERT_EQ(server.requests().size(), 1u);
  const std::string req = server.requests()[0];
#ifdef _WIN32
  // WinHTTP adds its own connection headers; the request line and the host are ours.
  EXPECT_EQ(req.rfind("GET /v HTTP/1.0\r\n", 0), 0u) << req;
  EXPECT_NE(req.find("\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"),
            std::string::npos)
      << req;
#else
  EXPECT_EQ(req,
            "GET /v HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n\r\n");
#endif
}

TEST(HttpClientEnvironment, HostsThatCannotStandInAnAddressAreRefused) {
  common::SystemHttpClient client;
  for (const char* host : {"a/b", "user@host", "h?x", "h#f"}) {
    common::HttpResponse r = client.get(host, 80, "/", {});
    EXPECT_FALSE(r.ok) << host;
    EXPECT_EQ(r.error, "invalid request") << host;
  }
}

}  // namespace
