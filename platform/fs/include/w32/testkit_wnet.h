// Test support: a scripted network for the WNet calls.
//
//   w32::testkit::ScriptedNetwork net;
//   net.Add("", {{..., RESOURCEDISPLAYTYPE_DOMAIN, ..., "", "WORKGROUP"}});
//   net.Add("WORKGROUP", {...servers...});
//   ... code under test enumerates ...
//
// Children are listed by their container's remote name ("" for the top).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "w32/wnet.h"

namespace w32::testkit {

class ScriptedNetwork {
 public:
  ScriptedNetwork() : state_(std::make_shared<State>()) {
    previous_ = wnet::SetProvider([s = state_](DWORD, const NETRESOURCEA* container, DWORD* error) {
      std::lock_guard<std::mutex> g(s->lock);
      const std::string key =
          container != nullptr && container->lpRemoteName != nullptr ? container->lpRemoteName : "";
      ++s->opened[key];
      auto it = s->children.find(key);
      if (it == s->children.end()) {
        *error = ERROR_NO_NETWORK;
        return std::vector<wnet::Resource>{};
      }
      return it->second;
    });
  }
  ~ScriptedNetwork() { wnet::SetProvider(std::move(previous_)); }
  ScriptedNetwork(const ScriptedNetwork&) = delete;
  ScriptedNetwork& operator=(const ScriptedNetwork&) = delete;

  void Add(const std::string& container, std::vector<wnet::Resource> children) {
    std::lock_guard<std::mutex> g(state_->lock);
    auto& list = state_->children[container];
    list.insert(list.end(), children.begin(), children.end());
  }
  // How often the children of a container were asked for.
  int Opened(const std::string& container) const {
    std::lock_guard<std::mutex> g(state_->lock);
    auto it = state_->opened.find(container);
    return it == state_->opened.end() ? 0 : it->second;
  }

 private:
  struct State {
    mutable std::mutex lock;
    std::map<std::string, std::vector<wnet::Resource>> children;
    std::map<std::string, int> opened;
  };
  std::shared_ptr<State> state_;
  wnet::Provider previous_;
};

}  // namespace w32::testkit
