/*
 * Runs HTTP downloads on curl's multi interface without threads of its own. Get starts a transfer;
 * BeginFrame lets Collect advance them all and move the ended ones to the waiting list, from which
 * HandOver marks requests done once they are due. A request therefore ends in two steps, finished_
 * and then done_, and callers see only the second. With a set delivery delay, BeginFrame blocks
 * until no due transfer is still running.
 */
#include "platform/web/Web.h"

#include "platform/core/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace rt {

namespace {
struct GlobalInit {
  GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  ~GlobalInit() { curl_global_cleanup(); }
};

// Curl delivers a body in pieces, so each one is appended. Returning any other count than the
// bytes received would make curl abort the transfer.
size_t CollectBytes(char* data, size_t size, size_t count, void* user) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(user);
  bytes->insert(bytes->end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + size * count);
  return size * count;
}

int Progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* request = static_cast<float*>(user);
  // The total is 0 while the length is unknown; progress then keeps its last value.
  if (total > 0) *request = static_cast<float>(now) / static_cast<float>(total);
  return 0;
}
}  // namespace

struct WebSystem::Impl {
  CURLM* multi = nullptr;
  struct Transfer {
    CURL* easy;
    std::shared_ptr<WebRequest> request;
  };
  std::vector<Transfer> transfers;                  // running
  std::vector<std::shared_ptr<WebRequest>> waiting;  // finished, in request order, not yet handed over
};

WebSystem::WebSystem() : impl_(std::make_unique<Impl>()) {
  // A function-local static, so curl's global set-up runs once, with the first WebSystem, and its
  // clean-up at exit.
  static GlobalInit init;
  impl_->multi = curl_multi_init();
}

WebSystem::~WebSystem() {
  // Each easy handle has to leave the multi handle before it is freed, and the multi handle goes
  // last.
  for (auto& t : impl_->transfers) {
    curl_multi_remove_handle(impl_->multi, t.easy);
    curl_easy_cleanup(t.easy);
  }
  curl_multi_cleanup(impl_->multi);
}

std::shared_ptr<WebRequest> WebSystem::Get(std::string url) {
  auto request = std::make_shared<WebRequest>(url);
  // Asked for in frame 7 with a delay of 3, the download is due in frame 10.
  request->dueFrame_ = frame_ + settings_.deliverAfterFrames;
  CURL* easy = curl_easy_init();
  if (!easy) {
    request->response_.error = "could not start a transfer";
    request->finished_ = true;
    // A failed start keeps to the same delivery frame as a real download; without a delay it is
    // done at once.
    if (settings_.deliverAfterFrames > 0) impl_->waiting.push_back(request);
    else request->done_ = true;
    return request;
  }
  curl_easy_setopt(easy, CURLOPT_URL, request->url_.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CollectBytes);
  // Curl keeps raw pointers into the request, here and for the progress value. The shared pointer
  // in `transfers` keeps the request alive until its handle is freed, even if the caller drops it.
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request->response_.bytes);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Progress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &request->progress_);
  // Curl calls the progress function only when this is switched off.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  // Only web addresses: no file://, no other protocols, also not after a redirect.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.timeoutSeconds * 1000));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connectTimeoutSeconds * 1000));
  // Keeps curl from using signals for its time-outs, which would affect the whole process.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_multi_add_handle(impl_->multi, easy);
  impl_->transfers.push_back({easy, request});
  return request;
}

size_t WebSystem::ActiveTransfers() const { return impl_->transfers.size() + impl_->waiting.size(); }

void WebSystem::BeginFrame(float) {
  ++frame_;
  if (impl_->transfers.empty() && impl_->waiting.empty()) return;
  Collect();
  // A download due now that is still running holds the frame; curl's time-out bounds it.
  auto overdue = [this] {
    for (const Impl::Transfer& t : impl_->transfers)
      if (settings_.deliverAfterFrames > 0 && t.request->dueFrame_ <= frame_) return true;
    return false;
  };
  while (overdue()) {
    int ready = 0;
    // Sleeps until a socket has work or 20 ms pass, so the wait does not spin.
    curl_multi_poll(impl_->multi, nullptr, 0, 20, &ready);
    Collect();
  }
  HandOver(false);
}

void WebSystem::Collect() {
  if (impl_->transfers.empty()) return;
  int running = 0;
  curl_multi_perform(impl_->multi, &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    CURL* easy = msg->easy_handle;
    for (auto it = impl_->transfers.begin(); it != impl_->transfers.end(); ++it) {
      if (it->easy != easy) continue;
      WebResponse& response = it->request->response_;
      if (msg->data.result == CURLE_OK) {
        // An HTTP error such as 404 is still a completed transfer: the status says 404 and the
        // error text stays empty.
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
      } else {
        response.status = 0;
        response.error = curl_easy_strerror(msg->data.result);
        // Drops a partly received body, so a failed response carries no bytes.
        response.bytes.clear();
      }
      it->request->finished_ = true;
      impl_->waiting.push_back(it->request);
      // Removing the handle invalidates `msg`, so its result has to be read before this.
      curl_multi_remove_handle(impl_->multi, easy);
      curl_easy_cleanup(easy);
      impl_->transfers.erase(it);
      break;
    }
  }
}

void WebSystem::HandOver(bool early) {
  auto& waiting = impl_->waiting;
  auto due = [&](const std::shared_ptr<WebRequest>& r) {
    return early || settings_.deliverAfterFrames <= 0 || r->dueFrame_ <= frame_;
  };
  // Marks first and erases afterwards, because the erase below picks its entries by done_.
  for (const auto& r : waiting)
    if (due(r)) r->done_ = true;
  waiting.erase(std::remove_if(waiting.begin(), waiting.end(), [](const auto& r) { return r->done_; }), waiting.end());
}

// The time limit is checked between polls, so a call can overrun it by about one poll of 20 ms.
// Transfers still running at the end stay in the list and go on in later frames.
void WebSystem::Drain(float maxSeconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<float>(maxSeconds);
  while (!impl_->transfers.empty() && std::chrono::steady_clock::now() < until) {
    int ready = 0;
    curl_multi_poll(impl_->multi, nullptr, 0, 20, &ready);
    Collect();
  }
  HandOver(true);
}

namespace Web {
std::shared_ptr<WebRequest> Get(std::string url) { return Engine::Current().Get<WebSystem>().Get(std::move(url)); }

std::string EscapeQueryValue(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Room for the worst case, in which every byte becomes three characters.
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      // The high four bits come first: a space (0x20) becomes %20. `c` is unsigned, so both
      // indexes stay within 0..15.
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}
}  // namespace Web

}  // namespace rt
