#pragma once

#include <httplib.h>

#include <chrono>

namespace caseserver {

// cpp-httplib's server with a deadline for the whole head of every request:
// its own limit is per read, so a client that sends a header byte now and
// then would hold a worker for hours. The head of a request (and, over TLS,
// the handshake before the first one) must be complete within the header
// time after the connection, or the previous reply, is ready; the body is
// limited per read as before. Base is httplib::Server or httplib::SSLServer.
//
// HeadersComplete() is to be called from the pre-routing handler, which
// cpp-httplib runs once the head is read, on the connection's own thread.
template <class Base>
class DeadlineServer : public Base {
 public:
  using Base::Base;

  void SetHeaderTimeout(std::chrono::milliseconds timeout) { headerTimeout_ = timeout; }

 private:
  bool process_and_close_socket(socket_t sock) override;
  template <class Stream>
  bool Serve(Stream& stream);

  std::chrono::milliseconds headerTimeout_{10000};
};

// Ends the head's deadline of the request read on this thread.
void HeadersComplete();

using PlainDeadlineServer = DeadlineServer<httplib::Server>;
using TlsDeadlineServer = DeadlineServer<httplib::SSLServer>;

}  // namespace caseserver
