// A fake mail host for the render tests: it fills the global binding
// object's table with functions of its own that record every call in order,
// serve a mail source, a temporary folder and a charset name, hand out
// blocks with malloc, check every block is freed exactly once, and can be
// told to fail.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "codec/mimeinln.h"
#include "codec/velchar.h"
#include "hostapi/beckyapi.h"

namespace quendrix::testing {

class FakeHost {
 public:
  // What the host serves.
  std::string Source;
  bool NoSource = false;  // BKA_GetSource returns null
  bool NoBlock = false;   // BKA_Alloc returns null
  std::string TempFolder;
  std::string Charset = "ISO-2022-JP";
  // BKA_MIMEHeader answers: decoded text per raw value; a value not listed
  // comes back as it is, or with DecodeWords its encoded words decoded into
  // the ANSI code page, as the stand-in host does.
  std::map<std::string, std::string> Decoded;
  bool DecodeWords = false;

  // What the host saw: one entry per call, e.g. "GetSource(42)",
  // "Free(source)". Errors are frees of unknown or freed blocks.
  std::vector<std::string> Calls;
  std::vector<std::string> SetSources;
  std::vector<std::string> Errors;

  FakeHost() {
    saved_ = BeckyApi;
    BeckyApi = CBeckyAPI{};
    current_ = this;
    BeckyApi.BKA_GetSource = &GetSource;
    BeckyApi.BKA_SetSource = &SetSource;
    BeckyApi.BKA_GetTempFolder = &GetTempFolder;
    BeckyApi.BKA_MIMEHeader = &MIMEHeader;
    BeckyApi.BKA_Alloc = &Alloc;
    BeckyApi.BKA_GetCharSet = &GetCharSet;
    BeckyApi.BKA_Free = &Free;
  }
  ~FakeHost() {
    for (auto& [block, label] : live_) std::free(block);
    BeckyApi = saved_;
    current_ = nullptr;
  }
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  // Plays a host that wants to hear when a render's pictures are placed
  // (QUENDRIX_PicturesPlaced): the call is "PicturesPlaced".
  void OfferPicturesPlaced() { BeckyApi.QUENDRIX_PicturesPlaced = &PicturesPlaced; }

  // Labels of blocks handed out and never freed.
  std::vector<std::string> Leaked() const {
    std::vector<std::string> labels;
    for (const auto& [block, label] : live_) labels.push_back(label);
    return labels;
  }

 private:
  static FakeHost& Host() { return *current_; }

  char* HandOut(const std::string& label, std::size_t size) {
    char* block = static_cast<char*>(std::malloc(size));
    live_[block] = label;
    return block;
  }

  static char* QUENDRIX_STDCALL GetSource(const char* mail_id) {
    FakeHost& host = Host();
    host.Calls.push_back("GetSource(" + std::string(mail_id) + ")");
    if (host.NoSource) return nullptr;
    char* block = host.HandOut("source", host.Source.size() + 1);
    std::memcpy(block, host.Source.c_str(), host.Source.size() + 1);
    return block;
  }
  static void QUENDRIX_STDCALL SetSource(const char* mail_id, const char* source) {
    Host().Calls.push_back("SetSource(" + std::string(mail_id) + ")");
    Host().SetSources.emplace_back(source);
  }
  static const char* QUENDRIX_STDCALL GetTempFolder() {
    Host().Calls.push_back("GetTempFolder");
    return Host().TempFolder.c_str();
  }
  static void QUENDRIX_STDCALL PicturesPlaced() { Host().Calls.push_back("PicturesPlaced"); }
  static char* QUENDRIX_STDCALL MIMEHeader(const char* text, char* charset, int size, int header) {
    FakeHost& host = Host();
    host.Calls.push_back("MIMEHeader(" + std::string(text) + ")");
    if (charset != nullptr || size != 0 || header != 0) host.Errors.push_back("MIMEHeader args");
    const auto found = host.Decoded.find(text);
    if (found != host.Decoded.end()) {
      host.answer_ = found->second;
    } else {
      host.answer_ = host.DecodeWords ? InlineDecode(text, GetCurCP()) : std::string(text);
    }
    return host.answer_.data();
  }
  static void* QUENDRIX_STDCALL Alloc(std::uint32_t size) {
    FakeHost& host = Host();
    host.Calls.push_back("Alloc(" + std::to_string(size) + ")");
    if (host.NoBlock) return nullptr;
    char* block = host.HandOut("block", size);
    std::memset(block, 'x', size);  // no terminator of its own
    return block;
  }
  static int QUENDRIX_STDCALL GetCharSet(const char* mail_id, char* buffer, int size) {
    FakeHost& host = Host();
    host.Calls.push_back("GetCharSet");
    if (mail_id != nullptr) host.Errors.push_back("GetCharSet with a mail id");
    const std::size_t n = std::min(host.Charset.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, host.Charset.data(), n);
    buffer[n] = '\0';
    return 1;
  }
  static void QUENDRIX_STDCALL Free(void* block) {
    FakeHost& host = Host();
    const auto found = host.live_.find(block);
    if (found == host.live_.end()) {
      host.Calls.push_back("Free(?)");
      host.Errors.push_back("free of a block not handed out or freed twice");
      return;
    }
    host.Calls.push_back("Free(" + found->second + ")");
    host.live_.erase(found);
    std::free(block);
  }

  inline static FakeHost* current_ = nullptr;
  CBeckyAPI saved_;
  std::map<void*, std::string> live_;
  std::string answer_;
};

}  // namespace quendrix::testing
