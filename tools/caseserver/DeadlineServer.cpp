/*
 * Serves each accepted connection through a stream whose waits go through poll with a time limit,
 * for plain sockets and TLS alike. process_and_close_socket builds a DeadlineStream, after a
 * handshake when TLS is used, Serve loops over the keep-alive requests, and the socket is closed
 * at the end. Before each request Serve sets the head's deadline and publishes the stream in
 * t_current; HeadersComplete, called on the same thread during process_request, lifts the
 * deadline, so that the body is held only to the read timeout. A read that times out ends the
 * connection.
 */
#include "DeadlineServer.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>

#if defined(_WIN32)
#include <ws2tcpip.h>
#else
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace caseserver {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

#if defined(_WIN32)
int PollOne(socket_t sock, short events, int timeoutMs) {
  WSAPOLLFD entry{sock, events, 0};
  return WSAPoll(&entry, 1, timeoutMs);
}
void SetNonBlocking(socket_t sock) {
  u_long on = 1;
  ioctlsocket(sock, FIONBIO, &on);
}
constexpr int kSendFlags = 0;
#else
int PollOne(socket_t sock, short events, int timeoutMs) {
  pollfd entry{sock, events, 0};
  int result;
  // A signal that interrupts poll is neither readiness nor a timeout, so the call is repeated.
  do {
    result = poll(&entry, 1, timeoutMs);
  } while (result < 0 && errno == EINTR);
  return result;
}
void SetNonBlocking(socket_t sock) { fcntl(sock, F_SETFL, fcntl(sock, F_GETFL, 0) | O_NONBLOCK); }
// With MSG_NOSIGNAL a send to a peer that has gone returns an error; otherwise SIGPIPE would by
// default end the whole process.
constexpr int kSendFlags = MSG_NOSIGNAL;
#endif

// On failure ip and port keep the values the caller gave them. The numeric flags avoid a name
// lookup, which could block the worker.
void Address(socket_t sock, bool remote, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  const int got = remote ? getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length)
                         : getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
  char host[NI_MAXHOST] = {0};
  char service[NI_MAXSERV] = {0};
  if (got != 0 || getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
                              NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return;
  ip = host;
  port = std::atoi(service);
}

// One connection, plain or TLS. Every wait is bounded by the read (or write)
// time; while the head of a request is read, also by the head's deadline.
class DeadlineStream : public httplib::Stream {
 public:
  DeadlineStream(socket_t sock, SSL* ssl, milliseconds readTimeout, milliseconds writeTimeout)
      : sock_(sock), ssl_(ssl), readTimeout_(readTimeout), writeTimeout_(writeTimeout) {}

  void StartHead(Clock::time_point deadline) {
    headDeadline_ = deadline;
    inHead_ = true;
  }
  void EndHead() { inHead_ = false; }

  // Waits up to `timeout` for the first byte of a request.
  bool WaitForRequest(milliseconds timeout) const {
    return (ssl_ && SSL_pending(ssl_) > 0) || PollOne(sock_, POLLIN, static_cast<int>(timeout.count())) > 0;
  }

  bool is_readable() const override { return (ssl_ && SSL_pending(ssl_) > 0) || Wait(POLLIN, ReadWait()); }
  bool is_writable() const override { return Wait(POLLOUT, writeTimeout_); }

  ssize_t read(char* ptr, size_t size) override {
    // SSL_read and Winsock's recv take an int length, so one call is capped at 1 << 30 bytes; a
    // stream may return less than was asked for.
    const int length = static_cast<int>(std::min<size_t>(size, 1 << 30));
    if (!ssl_) {
      if (!Wait(POLLIN, ReadWait())) return TimedOut();
      return recv(sock_, ptr, length, 0);
    }
    for (;;) {
      // Reading comes before waiting here: decrypted bytes may already sit inside the SSL object,
      // where poll on the socket cannot see them.
      const int got = SSL_read(ssl_, ptr, length);
      if (got > 0) return got;
      const int error = SSL_get_error(ssl_, got);
      if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return -1;
      if (!Retry(error, ReadWait())) return TimedOut();
    }
  }

  // A read ran out of time: the connection serves no further request.
  bool HasTimedOut() const { return timedOut_; }

  ssize_t write(const char* ptr, size_t size) override {
    const int length = static_cast<int>(std::min<size_t>(size, 1 << 30));
    if (!ssl_) {
      if (!Wait(POLLOUT, writeTimeout_)) return -1;
      return send(sock_, ptr, length, kSendFlags);
    }
    for (;;) {
      // After a want-read or want-write result OpenSSL expects the same write again, so ptr and
      // length must not change between rounds.
      const int sent = SSL_write(ssl_, ptr, length);
      if (sent > 0) return sent;
      if (!Retry(SSL_get_error(ssl_, sent), writeTimeout_)) return -1;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(sock_, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(sock_, false, ip, port); }
  socket_t socket() const override { return sock_; }

  // The TLS handshake, within `deadline`.
  bool Accept(Clock::time_point deadline) {
    // The handshake runs under the head's deadline, so the wait left to each round shrinks as time
    // passes.
    StartHead(deadline);
    for (;;) {
      const int done = SSL_accept(ssl_);
      if (done == 1) return true;
      if (!Retry(SSL_get_error(ssl_, done), ReadWait())) return false;
    }
  }

 private:
  ssize_t TimedOut() {
    timedOut_ = true;
    return -1;
  }
  milliseconds ReadWait() const {
    if (!inHead_) return readTimeout_;
    // With 10 s allowed and 9.4 s gone, a read timeout of 5 s is cut to 600 ms. Past the deadline
    // the result is zero or negative, which Wait treats as expired.
    const auto left = std::chrono::duration_cast<milliseconds>(headDeadline_ - Clock::now());
    return std::min(readTimeout_, left);
  }
  bool Wait(short events, milliseconds timeout) const {
    // The check for a positive time is needed because poll takes a negative timeout as "wait
    // forever".
    return timeout.count() > 0 && PollOne(sock_, events, static_cast<int>(timeout.count())) > 0;
  }
  // After an SSL call that could not go on: wait for the socket it needs.
  bool Retry(int error, milliseconds timeout) const {
    if (error == SSL_ERROR_WANT_READ) return Wait(POLLIN, timeout);
    if (error == SSL_ERROR_WANT_WRITE) return Wait(POLLOUT, timeout);
    return false;
  }

  socket_t sock_;
  SSL* ssl_;
  milliseconds readTimeout_;
  milliseconds writeTimeout_;
  Clock::time_point headDeadline_;
  bool inHead_ = false;
  bool timedOut_ = false;
};

// Set only while process_request runs on this thread; at other times it is null and
// HeadersComplete does nothing.
thread_local DeadlineStream* t_current = nullptr;

milliseconds Duration(time_t sec, time_t usec) {
  // 5 s and 250000 us give 5250 ms; a remainder below 1000 us is dropped.
  return milliseconds(static_cast<long long>(sec) * 1000 + static_cast<long long>(usec) / 1000);
}

// Both directions shut down before the close, so that the peer sees the end
// of the connection at once.
void ShutDownAndClose(socket_t sock) {
#if defined(_WIN32)
  shutdown(sock, SD_BOTH);
#else
  shutdown(sock, SHUT_RDWR);
#endif
  httplib::detail::close_socket(sock);
}

}  // namespace

void HeadersComplete() {
  if (t_current) t_current->EndHead();
}

template <class Base>
template <class Stream>
bool DeadlineServer<Base>::Serve(Stream& stream) {
  bool ok = false;
  bool closed = false;
  for (size_t left = this->keep_alive_max_count_; left > 0 && this->svr_sock_ != INVALID_SOCKET; --left) {
    // Idle time between requests is limited by the keep-alive time alone; the head's deadline
    // starts once there is something to read.
    if (!stream.WaitForRequest(std::chrono::seconds(this->keep_alive_timeout_sec_))) break;
    stream.StartHead(Clock::now() + headerTimeout_);
    t_current = &stream;
    ok = this->process_request(stream, left == 1, closed, nullptr);
    t_current = nullptr;
    // A reply can succeed although a read timed out. Late bytes of that unfinished request would
    // then be parsed as a new one, so the loop stops here too.
    if (!ok || closed || stream.HasTimedOut()) break;
  }
  return ok;
}

template <>
bool DeadlineServer<httplib::Server>::process_and_close_socket(socket_t sock) {
  DeadlineStream stream(sock, nullptr, Duration(read_timeout_sec_, read_timeout_usec_),
                        Duration(write_timeout_sec_, write_timeout_usec_));
  const bool ok = Serve(stream);
  ShutDownAndClose(sock);
  return ok;
}

template <>
bool DeadlineServer<httplib::SSLServer>::process_and_close_socket(socket_t sock) {
  bool ok = false;
  SSL* ssl = SSL_new(ssl_context());
  if (ssl) {
    // Non-blocking, so that no SSL call waits past the deadlines.
    SetNonBlocking(sock);
    SSL_set_fd(ssl, static_cast<int>(sock));
    DeadlineStream stream(sock, ssl, Duration(read_timeout_sec_, read_timeout_usec_),
                          Duration(write_timeout_sec_, write_timeout_usec_));
    if (stream.Accept(Clock::now() + headerTimeout_)) {
      stream.EndHead();
      ok = Serve(stream);
      SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    // OpenSSL's error queue belongs to the thread, and SSL_get_error consults it; entries left
    // behind would distort results for the next connection on this worker.
    ERR_clear_error();
  }
  ShutDownAndClose(sock);
  return ok;
}

// The member templates are defined in this source file only, so both servers must be instantiated
// here for other sources to link.
template class DeadlineServer<httplib::Server>;
template class DeadlineServer<httplib::SSLServer>;

}  // namespace caseserver
