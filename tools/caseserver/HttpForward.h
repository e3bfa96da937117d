#pragma once

// The HTTP library's types that the services' headers name, declared without
// the library's large header.
namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib
