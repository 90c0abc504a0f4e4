// Test support: answers the layer's file dialogs and records each request.
//
//   w32::testkit::FileDialogAnswerer files;
//   files.Answer({"C:\\sounds\\alarm.wav"});   // then "" answers Cancel
//   ... the code under test opens the dialog ...
//   EXPECT_EQ(files.Requests()[0].filter, "WAV files (*.wav)|*.wav|");
#pragma once

#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "w32/filedialog.h"

namespace w32::testkit {

class FileDialogAnswerer {
 public:
  struct Request {
    bool save = false;
    std::string filter;  // the pairs joined with '|'
    DWORD flags = 0;
    std::string initialDir, defExt, fileName, title;
  };

  FileDialogAnswerer() : state_(std::make_shared<State>()) {
    previous_ = dialogs::SetFileDialogHandler([s = state_](OPENFILENAMEA* ofn, bool save) {
      std::lock_guard<std::mutex> g(s->lock);
      Request r;
      r.save = save;
      for (LPCSTR p = ofn->lpstrFilter; p != nullptr && *p != '\0'; p += std::strlen(p) + 1)
        r.filter += std::string(p) + "|";
      r.flags = ofn->Flags;
      if (ofn->lpstrInitialDir) r.initialDir = ofn->lpstrInitialDir;
      if (ofn->lpstrDefExt) r.defExt = ofn->lpstrDefExt;
      if (ofn->lpstrFile) r.fileName = ofn->lpstrFile;
      if (ofn->lpstrTitle) r.title = ofn->lpstrTitle;
      s->requests.push_back(r);
      if (s->showReal) return -1;
      if (s->answers.empty()) return 0;
      std::string path = s->answers.front();
      s->answers.pop_front();
      if (path.empty() || ofn->lpstrFile == nullptr || path.size() + 1 > ofn->nMaxFile) return 0;
      std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
      size_t slash = path.find_last_of("\\/");
      ofn->nFileOffset = static_cast<WORD>(slash == std::string::npos ? 0 : slash + 1);
      size_t dot = path.find_last_of('.');
      ofn->nFileExtension = static_cast<WORD>(
          dot == std::string::npos || dot < ofn->nFileOffset ? path.size() : dot + 1);
      return 1;
    });
  }
  ~FileDialogAnswerer() { dialogs::SetFileDialogHandler(std::move(previous_)); }
  FileDialogAnswerer(const FileDialogAnswerer&) = delete;
  FileDialogAnswerer& operator=(const FileDialogAnswerer&) = delete;

  // Paths for the next dialogs, in order; an empty one (or none left) cancels.
  void Answer(std::vector<std::string> paths) {
    std::lock_guard<std::mutex> g(state_->lock);
    for (auto& p : paths) state_->answers.push_back(std::move(p));
  }
  // Lets the real dialog show (after recording the request).
  void LetDialogsShow(bool show) {
    std::lock_guard<std::mutex> g(state_->lock);
    state_->showReal = show;
  }
  std::vector<Request> Requests() const {
    std::lock_guard<std::mutex> g(state_->lock);
    return state_->requests;
  }

 private:
  struct State {
    std::mutex lock;
    std::deque<std::string> answers;
    std::vector<Request> requests;
    bool showReal = false;
  };
  std::shared_ptr<State> state_;
  dialogs::FileDialogHandler previous_;
};

}  // namespace w32::testkit
