// No failure may unwind into the host: every exported callback runs with an
// allocation failure injected at each allocation it makes in turn, once as a
// single failure and once as memory that stays exhausted. The process must
// go on, each callback must return its result, every host block must be
// freed exactly once, and the plug-in must still render afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <random>
#include <set>
#include <string>

#include "platform/platform.h"
#include "plugin/quendrix.h"
#include "tests/support/failing_allocator.h"

extern "C" {
int QUENDRIX_STDCALL BKC_OnStart();
int QUENDRIX_STDCALL BKC_OnExit();
int QUENDRIX_STDCALL BKC_OnMenuInit(quendrix::BkWindow, quendrix::BkMenu, int);
int QUENDRIX_STDCALL BKC_OnOpenMail(const char*);
int QUENDRIX_STDCALL BKC_OnPlugInInfo(char*);
}

namespace quendrix {
namespace {

// --- the fake host; its own bookkeeping never allocates while armed ----------
std::string mail_source;
std::string temp_folder;
std::set<void*>* live_blocks = nullptr;
int set_sources = 0;
int double_frees = 0;

// Hands out a malloc block and books it as live, so HostFree can tell a first free from a second.
// The countdown is parked at -1 while the set inserts its node and is then put back, so the
// insertion neither fails nor uses up one of the plug-in's turns.
char* HostCopy(const std::string& text) {
  auto* block = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(block, text.c_str(), text.size() + 1);
  const long long saved = failing_allocator::allocations_left;
  failing_allocator::allocations_left = -1;  // the host's own books, not the plug-in's allocations
  live_blocks->insert(block);
  failing_allocator::allocations_left = saved;
  return block;
}
char* QUENDRIX_STDCALL HostGetCurrentFolder() {
  return HostCopy("C:\\Box\\Inbox\\");
}
char* QUENDRIX_STDCALL HostGetCurrentMailBox() {
  return HostCopy("C:\\Box\\");
}
char* QUENDRIX_STDCALL HostGetSource(const char*) {
  return HostCopy(mail_source);
}
// Gives size zeroed bytes: for 5, a string of 4 zero characters is copied with its terminator.
// size must be at least 1.
void* QUENDRIX_STDCALL HostAlloc(std::uint32_t size) {
  return HostCopy(std::string(size - 1, '\0'));
}
int QUENDRIX_STDCALL HostGetCharSet(const char*, char* buffer, int size) {
  std::strncpy(buffer, "utf-8", static_cast<std::size_t>(size));
  return 1;
}
const char* QUENDRIX_STDCALL HostGetTempFolder() {
  return temp_folder.c_str();
}
// Answers with the caller's own pointer, which is not in live_blocks, so passing it to HostFree
// would be counted as a bad free.
char* QUENDRIX_STDCALL HostMIMEHeader(const char* text, char*, int, int) {
  return const_cast<char*>(text);
}
void QUENDRIX_STDCALL HostSetSource(const char*, const char*) {
  ++set_sources;
}
void QUENDRIX_STDCALL HostFree(void* block) {
  const long long saved = failing_allocator::allocations_left;
  failing_allocator::allocations_left = -1;
  // A pointer that is not in the set, whether already freed, not handed out or null, erases
  // nothing and is counted. The count is not reset between tests, so one bad free also fails the
  // runs after it.
  if (live_blocks->erase(block) == 0) ++double_frees;
  failing_allocator::allocations_left = saved;
  std::free(block);
}
std::uint32_t QUENDRIX_STDCALL HostRegisterCommand(const char*, int, BkCommandCallback) {
  return 100;
}
int QUENDRIX_STDCALL HostGetWindowHandles(BkWindow*, BkWindow*, BkWindow*, BkWindow*) {
  return 1;
}

// The environment variable wins over the compiled-in folder. A file that cannot be opened gives an
// empty string, which SetUp turns into a failed assertion.
std::string ReadSample(const char* name) {
  const char* dir = std::getenv("QUENDRIX_SAMPLES_DIR");
  std::ifstream in(std::string(dir != nullptr ? dir : QUENDRIX_SAMPLES_DIR) + "/" + name,
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CallbacksUnderAllocationFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    live_blocks = &blocks_;
    BeckyApi = CBeckyAPI{};
    BeckyApi.BKA_GetCurrentFolder = &HostGetCurrentFolder;
    BeckyApi.BKA_GetCurrentMailBox = &HostGetCurrentMailBox;
    BeckyApi.BKA_GetSource = &HostGetSource;
    BeckyApi.BKA_Alloc = &HostAlloc;
    BeckyApi.BKA_GetCharSet = &HostGetCharSet;
    BeckyApi.BKA_GetTempFolder = &HostGetTempFolder;
    BeckyApi.BKA_MIMEHeader = &HostMIMEHeader;
    BeckyApi.BKA_SetSource = &HostSetSource;
    BeckyApi.BKA_Free = &HostFree;
    BeckyApi.BKA_RegisterCommand = &HostRegisterCommand;
    BeckyApi.BKA_GetWindowHandles = &HostGetWindowHandles;
    folder_ = std::filesystem::temp_directory_path() /
              ("quendrix_alloc_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder_ / "temp");
    temp_folder = (folder_ / "temp" / "").string();
    const std::string ini = (folder_ / "quendrix.ini").string();
    // Clearing the whole buffer supplies the terminator that the copy of ini.size() bytes leaves
    // out; the path must be shorter than the buffer.
    std::memset(IniPath, 0, sizeof IniPath);
    std::memcpy(IniPath, ini.data(), ini.size());
    mail_source = ReadSample("multipart-two-picture-attachments.eml");
    ASSERT_FALSE(mail_source.empty());
    platform::SetMessageSink([](const std::string&) { ++messages_; });
  }
  void TearDown() override {
    // An exception out of a callback would skip the disarming in FailEachAllocation, so it is
    // repeated here before the cleanup. BKC_OnExit runs while live_blocks is still set, so host
    // blocks freed there are still booked.
    failing_allocator::allocations_left = -1;
    BKC_OnExit();
    platform::SetMessageSink({});
    std::filesystem::remove_all(folder_);
    live_blocks = nullptr;
  }

  // Runs call with the failure at every allocation in turn, until a run
  // reaches its end without meeting the failure. Returns the number of runs.
  template <typename Call>
  int FailEachAllocation(bool stays_exhausted, Call call) {
    int runs = 0;
    // at is how many allocations succeed before the one that fails. A call that makes 12
    // allocations fails at 0 to 11 and passes at 12, where the break skips the increment, so 12 is
    // returned and the clean last run is not counted. The bound of 200'000 ends a loop whose call
    // keeps meeting the failure.
    for (long at = 0;; ++at, ++runs) {
      failing_allocator::failed = false;
      failing_allocator::lasting = stays_exhausted;
      failing_allocator::allocations_left = at;
      call();
      failing_allocator::allocations_left = -1;
      EXPECT_TRUE(blocks_.empty()) << "a host block was not freed, failure at " << at;
      EXPECT_EQ(double_frees, 0) << "failure at " << at;
      if (!failing_allocator::failed || at > 200'000) break;
    }
    return runs;
  }

  std::filesystem::path folder_;
  std::set<void*> blocks_;
  static inline int messages_ = 0;
};

TEST_F(CallbacksUnderAllocationFailure, OpeningAMailNeverLetsAFailureOut) {
  ASSERT_EQ(BKC_OnStart(), 0);
  for (const bool stays_exhausted : {false, true}) {
    // BKC_OnStart ran unarmed, so the countdown covers the opening alone. If opening returned
    // early without allocating, the first run would end the loop with 0 and the test would prove
    // nothing; hence the lower bound.
    const int runs =
        FailEachAllocation(stays_exhausted, [] { EXPECT_EQ(BKC_OnOpenMail("mail"), 0); });
    EXPECT_GT(runs, 10) << "the render made too few allocations to be tested";
  }
  // Still working afterwards: the same mail renders.
  set_sources = 0;
  EXPECT_EQ(BKC_OnOpenMail("mail"), 0);
  EXPECT_EQ(set_sources, 1);
}

TEST_F(CallbacksUnderAllocationFailure, StartMenuInfoAndExitNeverLetAFailureOut) {
  for (const bool stays_exhausted : {false, true}) {
    // Start and exit form one call, so a start cut short by the failure is still followed by an
    // exit before the next run.
    const int runs = FailEachAllocation(stays_exhausted, [] {
      EXPECT_EQ(BKC_OnStart(), 0);
      EXPECT_EQ(BKC_OnExit(), 0);
    });
    EXPECT_GT(runs, 10) << "starting made too few allocations to be tested";
  }
  ASSERT_EQ(BKC_OnStart(), 0);
  platform::MenuHandle menu = platform::CreateMenuHandle();
  for (const bool stays_exhausted : {false, true}) {
    FailEachAllocation(stays_exhausted, [menu] {
      EXPECT_EQ(BKC_OnMenuInit(nullptr, menu, 3), 0);
      // Four fields of 80 bytes; the record lies on the stack, so it takes no turn of the
      // countdown.
      char record[320] = {};
      EXPECT_EQ(BKC_OnPlugInInfo(record), 0);
    });
  }
  platform::DestroyMenuHandle(menu);
  // The plug-in still starts cleanly and renders.
  EXPECT_EQ(BKC_OnExit(), 0);
  ASSERT_EQ(BKC_OnStart(), 0);
  set_sources = 0;
  EXPECT_EQ(BKC_OnOpenMail("mail"), 0);
  EXPECT_EQ(set_sources, 1);
}

}  // namespace
}  // namespace quendrix
