// molvra-caseserver: the project's local case server.
//
//   molvra-caseserver --port 8080 --demo
//   molvra-caseserver --port 0 --script rules.json --request-log log.jsonl
//   molvra-caseserver --port 8443 --store DIR --cert server.pem --key server.key
//
// Listens on 127.0.0.1 only and prints "listening on <url>" once ready.
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include "CaseServer.h"

namespace {

caseserver::CaseServer* g_server = nullptr;

void Usage() {
  std::cerr << "usage: molvra-caseserver --port N (--demo | --store DIR | --script FILE)\n"
               "         [--cert PEM --key PEM] [--request-log FILE] [--sms-outbox FILE]\n"
               "  --port 0 picks a free port; the server listens on 127.0.0.1 only.\n"
               "  --demo serves the sample store shipped with the sources.\n"
               "  --store and --script together: the script answers first.\n";
}

}  // namespace

int main(int argc, char* argv[]) {
  caseserver::Options options;
  bool havePort = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string text;
    if (arg == "--port" && value(text)) {
      try {
        size_t used = 0;
        options.port = std::stoi(text, &used);
        havePort = used == text.size() && options.port >= 0 && options.port < 65536;
      } catch (...) {
        havePort = false;
      }
      if (!havePort) {
        std::cerr << "not a port: " << text << "\n";
        return 2;
      }
    } else if (arg == "--demo") {
      options.storeDir = MOLVRA_CASESERVER_DEMO_DIR;
    } else if (arg == "--store" && value(options.storeDir)) {
    } else if (arg == "--script" && value(options.scriptFile)) {
    } else if (arg == "--cert" && value(options.certFile)) {
    } else if (arg == "--key" && value(options.keyFile)) {
    } else if (arg == "--request-log" && value(options.requestLog)) {
    } else if (arg == "--sms-outbox" && value(options.smsOutbox)) {
    } else if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else {
      std::cerr << "unknown or incomplete option: " << arg << "\n";
      Usage();
      return 2;
    }
  }
  if (!havePort) {
    Usage();
    return 2;
  }
  if (options.certFile.empty() != options.keyFile.empty()) {
    std::cerr << "--cert and --key go together\n";
    return 2;
  }

  caseserver::CaseServer server(options);
  std::string error;
  if (!server.Load(&error)) {
    std::cerr << error << "\n";
    return 1;
  }
  const int port = server.Bind(&error);
  if (port <= 0) {
    std::cerr << error << "\n";
    return 1;
  }
  g_server = &server;
  std::signal(SIGINT, [](int) {
    if (g_server) g_server->Stop();
  });
  std::cout << "listening on " << (server.IsHttps() ? "https" : "http") << "://127.0.0.1:" << port
            << std::endl;
  server.Run();
  return 0;
}
