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

// Turns the command line into one set of options, then takes a single server through Load, Bind,
// BindPages when pages are wanted, and Run. Mistakes on the command line end the program with 2, a
// failed load or bind with 1 and the server's error text. The addresses are printed after binding,
// because with port 0 the real port is known only then. std::signal takes a plain function, which
// cannot capture the local server, so the handler reaches it through this pointer.
caseserver::CaseServer* g_server = nullptr;

void Usage() {
  std::cerr << "usage: molvra-caseserver --port N (--demo | --store DIR | --script FILE)\n"
               "         [--cert PEM --key PEM] [--request-log FILE] [--sms-outbox FILE] [--save-parts DIR]\n"
               "         [--max-object-bytes N] [--read-timeout-ms N] [--header-timeout-ms N]\n"
               "         [--url-ttl S] [--pages-port N] [--pages-script FILE]"
               " [--upload-token-ttl S] [--check-code-ttl S]\n"
               "  --port 0 picks a free port; the server listens on 127.0.0.1 only.\n"
               "  --pages-port N serves the web pages there (0: a free port), each only\n"
               "  with a valid login token; --pages-script is their qwebchannel.js.\n"
               "  --demo serves the sample store shipped with the sources.\n"
               "  --store and --script together: the script answers first.\n"
               "  Limits: uploads up to --max-object-bytes (256 MiB), JSON bodies 8 MiB,\n"
               "  each read of a request --read-timeout-ms (5000), the head of a request\n"
               "  --header-timeout-ms (10000); signed download URLs\n"
               "  last --url-ttl seconds (3600), upload tokens --upload-token-ttl (3600),\n"
               "  check codes --check-code-ttl (600) or five wrong tries.\n";
}

// A whole decimal number in [low, high].
bool ParseNumber(const std::string& text, long long low, long long high, long long& out) {
  // stoll stops at the first character it cannot use, so the used count must equal the length:
  // "80x" gives 80 with 2 of 3 characters used and is refused. Text without digits or beyond long
  // long throws, which also ends as false. On a range failure out has already been overwritten.
  try {
    size_t used = 0;
    out = std::stoll(text, &used);
    return used == text.size() && out >= low && out <= high;
  } catch (...) {
    return false;
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  caseserver::Options options;
  bool havePort = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves i past the value it takes, so the loop does not read that value as an option. At the
    // end of the command line it changes nothing and returns false.
    const auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string text;
    long long number = 0;
    // Leaves the result in number. The ranges passed in are what make the narrowing casts below
    // lossless.
    const auto limit = [&](long long low, long long high) {
      if (value(text) && ParseNumber(text, low, high, number)) return true;
      std::cerr << arg << " needs a whole number from " << low << " to " << high << "\n";
      return false;
    };
    if (arg == "--port") {
      if (!limit(0, 65535)) return 2;
      options.port = static_cast<int>(number);
      havePort = true;
    } else if (arg == "--max-object-bytes") {
      // The LL matters: 4 << 30 is 4294967296, too large for a 32-bit int.
      if (!limit(1, 4LL << 30)) return 2;
      options.maxObjectBytes = static_cast<size_t>(number);
    } else if (arg == "--read-timeout-ms") {
      if (!limit(50, 600000)) return 2;
      options.readTimeoutMs = static_cast<int>(number);
    } else if (arg == "--header-timeout-ms") {
      if (!limit(50, 600000)) return 2;
      options.headerTimeoutMs = static_cast<int>(number);
    } else if (arg == "--url-ttl") {
      if (!limit(1, 7 * 86400)) return 2;
      options.downloadUrlTtlSeconds = static_cast<int>(number);
    } else if (arg == "--upload-token-ttl") {
      if (!limit(1, 7 * 86400)) return 2;
      options.uploadTokenTtlSeconds = static_cast<int>(number);
    } else if (arg == "--check-code-ttl") {
      if (!limit(1, 86400)) return 2;
      options.checkCodeTtlSeconds = static_cast<int>(number);
    } else if (arg == "--pages-port") {
      if (!limit(0, 65535)) return 2;
      options.pagesPort = static_cast<int>(number);
    } else if (arg == "--pages-script" && value(options.pagesScript)) {
    } else if (arg == "--demo") {
      // Shares its field with --store, so the later of the two on the command line wins.
      options.storeDir = MOLVRA_CASESERVER_DEMO_DIR;
    } else if (arg == "--store" && value(options.storeDir)) {
    } else if (arg == "--script" && value(options.scriptFile)) {
    } else if (arg == "--cert" && value(options.certFile)) {
    } else if (arg == "--key" && value(options.keyFile)) {
    } else if (arg == "--request-log" && value(options.requestLog)) {
    } else if (arg == "--sms-outbox" && value(options.smsOutbox)) {
    } else if (arg == "--save-parts" && value(options.savePartsDir)) {
    } else if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else {
      // A file or folder option standing last also lands here: value returns false, so its own
      // branch is not taken.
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

  if (options.pagesScript.empty()) options.pagesScript = MOLVRA_QWEBCHANNEL_JS;
  caseserver::CaseServer server(options);
  std::string error;
  if (!server.Load(&error)) {
    std::cerr << error << "\n";
    return 1;
  }
  // Use the returned port, not options.port, which may still be 0; a result of zero or less means
  // failure.
  const int port = server.Bind(&error);
  if (port <= 0) {
    std::cerr << error << "\n";
    return 1;
  }
  // The option accepts nothing below 0, so a negative value can only be the default left in place,
  // which means no pages.
  if (options.pagesPort >= 0) {
    const int pagesPort = server.BindPages(&error);
    if (pagesPort <= 0) {
      std::cerr << error << "\n";
      return 1;
    }
    // Printed before the "listening" line, which tells a starter all is ready.
    std::cout << "pages on " << (server.IsHttps() ? "https" : "http") << "://127.0.0.1:" << pagesPort << std::endl;
  }
  // Set before the handler is installed, so the handler does not find it null. Until then Ctrl+C
  // keeps its earlier action.
  g_server = &server;
  std::signal(SIGINT, [](int) {
    if (g_server) g_server->Stop();
  });
  std::cout << "listening on " << (server.IsHttps() ? "https" : "http") << "://127.0.0.1:" << port << std::endl;
  server.Run();
  return 0;
}
