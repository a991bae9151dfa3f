#pragma once
// A tiny HTTP server on 127.0.0.1 for download tests: it answers each request from a table
// of paths, on its own thread, until it is destroyed. Only loopback, only while it lives.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct HttpReply {
  int status = 200;
  std::string body;
  int delayMs = 0;  // wait this long before answering
};

class LocalHttpServer {
 public:
  LocalHttpServer();
  ~LocalHttpServer();
  void Route(const std::string& pathAndQuery, HttpReply reply);
  uint16_t Port() const { return port_; }
  std::string Url(const std::string& pathAndQuery) const;
  // Request lines received so far ("GET /say?text=a%20b HTTP/1.1").
  std::vector<std::string> Requests() const;

 private:
  void Serve();
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::map<std::string, HttpReply> routes_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace testsupport
