// Network resource enumeration (the WNet calls) over a provider. No provider
// is installed here: without one WNetOpenEnum answers ERROR_NO_NETWORK, so a
// network neighbourhood lists nothing. Tests install a scripted provider
// (w32/testkit_wnet.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "w32/base.h"

namespace w32 {

constexpr DWORD RESOURCE_CONNECTED = 1, RESOURCE_GLOBALNET = 2, RESOURCE_REMEMBERED = 3,
                RESOURCE_CONTEXT = 5;
constexpr DWORD RESOURCETYPE_ANY = 0, RESOURCETYPE_DISK = 1, RESOURCETYPE_PRINT = 2;
constexpr DWORD RESOURCEDISPLAYTYPE_GENERIC = 0, RESOURCEDISPLAYTYPE_DOMAIN = 1,
                RESOURCEDISPLAYTYPE_SERVER = 2, RESOURCEDISPLAYTYPE_SHARE = 3,
                RESOURCEDISPLAYTYPE_FILE = 4, RESOURCEDISPLAYTYPE_GROUP = 5,
                RESOURCEDISPLAYTYPE_NETWORK = 6, RESOURCEDISPLAYTYPE_ROOT = 7;
constexpr DWORD RESOURCEUSAGE_CONNECTABLE = 1, RESOURCEUSAGE_CONTAINER = 2;
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
constexpr DWORD ERROR_NO_NETWORK = 1222;

struct NETRESOURCEA {
  DWORD dwScope;
  DWORD dwType;
  DWORD dwDisplayType;
  DWORD dwUsage;
  LPSTR lpLocalName;
  LPSTR lpRemoteName;
  LPSTR lpComment;
  LPSTR lpProvider;
};
using NETRESOURCE = NETRESOURCEA;

// Opens an enumeration of the resources below `container` (null: the top of
// the scope). NO_ERROR (0) with *handle set, or an error code.
DWORD WNetOpenEnum(DWORD scope, DWORD type, DWORD usage, const NETRESOURCEA* container,
                   HANDLE* handle);
// Copies as many of the next entries as fit the buffer (at most *count;
// 0xFFFFFFFF for no limit): the records first, their texts after them.
// NO_ERROR with *count set; ERROR_NO_MORE_ITEMS at the end; ERROR_MORE_DATA
// with *bufferSize set when not even one entry fits.
DWORD WNetEnumResource(HANDLE handle, DWORD* count, LPVOID buffer, DWORD* bufferSize);
DWORD WNetCloseEnum(HANDLE handle);

namespace wnet {

// One resource as a provider lists it.
struct Resource {
  DWORD scope = RESOURCE_GLOBALNET, type = RESOURCETYPE_ANY;
  DWORD displayType = RESOURCEDISPLAYTYPE_GENERIC, usage = RESOURCEUSAGE_CONTAINER;
  std::string localName, remoteName, comment, provider;
};
// A provider answers the children of a container (null: the top of the
// scope) or an error code in *error.
using Provider =
    std::function<std::vector<Resource>(DWORD scope, const NETRESOURCEA* container, DWORD* error)>;
// Installs a provider (an empty one removes it); answers the previous one.
Provider SetProvider(Provider provider);

}  // namespace wnet
}  // namespace w32
