/*
 * Answers HTTP requests on loopback from a table of canned replies, one connection at a time on a
 * single thread. The socket is already listening when that thread starts, so a client may connect
 * as soon as the constructor returns. The test's thread and the serving thread share the routes
 * and the request log under one mutex, and an atomic flag ends the loop.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace testsupport {

LocalHttpServer::LocalHttpServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname reads back below, so servers
  // running side by side do not collide.
  addr.sin_port = 0;
  ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listener_, 8);
  socklen_t len = sizeof addr;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer() {
  stop_ = true;
  // Joined before the listener closes, so Serve never polls a closed descriptor.
  thread_.join();
  ::close(listener_);
}

void LocalHttpServer::Route(const std::string& pathAndQuery, HttpReply reply) {
  std::lock_guard lock(mutex_);
  routes_[pathAndQuery] = std::move(reply);
}

std::string LocalHttpServer::Url(const std::string& pathAndQuery) const {
  return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
}

std::vector<std::string> LocalHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LocalHttpServer::Serve() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    // The 20 ms timeout lets an idle loop notice stop_.
    if (::poll(&p, 1, 20) <= 0) continue;
    int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    std::string request;
    char buffer[4096];
    // Headers may arrive in several pieces; reading ends at the blank line, so a request body is
    // not waited for.
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    std::string line = request.substr(0, request.find("\r\n"));
    std::string target;
    if (auto a = line.find(' '); a != std::string::npos) {
      auto b = line.find(' ', a + 1);
      // For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving two characters, "/a". The query
      // stays in the key.
      target = line.substr(a + 1, b - a - 1);
    }
    HttpReply reply{404, "not found", 0};
    {
      std::lock_guard lock(mutex_);
      // Logged before the delay, so a test can see a request whose reply is still held back.
      requests_.push_back(line);
      if (auto it = routes_.find(target); it != routes_.end()) reply = it->second;
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(reply.delayMs);
    while (!stop_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nContent-Length: " +
                           std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
    ::send(client, response.data(), response.size(), MSG_NOSIGNAL);
    ::close(client);
  }
}

}  // namespace testsupport
