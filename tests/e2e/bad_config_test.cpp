// A generated corpus of broken hand-off and client configuration files: junk bytes, broken
// GBK, byte-order marks, UTF-16, very long lines, repeated sections and keys, other line ends,
// huge and odd addresses. Every run ends in one of the updater's own outcomes: the "no
// update" message, or the window, whose download then fails with one of its messages. Never a
// crash, never a fatal report.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "ui/properties.h"

namespace {

using e2e::kDeadlineMs;

struct Variant {
  std::string name;
  std::string gx;   // gx.ini bytes
  std::string zqd;  // zqd.ini bytes ("" for none)
};

std::string Junk(uint32_t seed, size_t size) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::string Utf16(const std::string& ascii) {
  std::string wide = "\xFF\xFE";
  for (char c : ascii) {
    wide.push_back(c);
    wide.push_back('\0');
  }
  return wide;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

constexpr char kUnreachable[] = "http://127.0.0.1:9/Corvane.exe";

std::string Announce(const std::string& url) { return "[gx]\r\ngx=1\r\nxz=" + url + "\r\n"; }

std::vector<Variant> Corpus() {
  std::vector<Variant> corpus;
  const std::string good = "[配置]\r\n文件名=Corvane.exe\r\n" + Announce(kUnreachable);
  const std::string zqd = "[Soft_Config]\r\nbanben=V1.0\r\n";
  auto add = [&](const std::string& name, const std::string& gx, const std::string& client = "[Soft_Config]\r\nbanben=V1.0\r\n") {
    corpus.push_back({name, gx, client});
  };
  for (uint32_t seed = 0; seed < 12; ++seed) add("junk gx " + std::to_string(seed), Junk(seed, 64 + seed * 97));
  for (uint32_t seed = 0; seed < 4; ++seed) add("junk after the flag " + std::to_string(seed), good + Junk(100 + seed, 500));
  add("broken GBK in the address", Announce("http://127.0.0.1:9/\x81\xFF\x80\xFE"));
  add("a lone lead byte at the end", Announce("http://127.0.0.1:9/\xB8"));
  add("broken GBK in the section", "[\x81\x20gx]\r\ngx=1\r\n");
  add("broken GBK file name", "[配置]\r\n文件名=\xFF\xFE\x81\r\n" + Announce(kUnreachable));
  add("GBK flag", "[gx]\r\ngx=１\r\n");  // a full-width one is not "1"
  add("UTF-8 BOM", "\xEF\xBB\xBF" + good);
  add("UTF-8 BOM, no update", "\xEF\xBB\xBF[gx]\r\ngx=0\r\n");
  add("UTF-8 text", "[gx]\r\ngx=1\r\nxz=http://127.0.0.1:9/\xE6\x9B\xB4\xE6\x96\xB0.exe\r\n");
  add("UTF-16", Utf16(Announce(kUnreachable)));
  add("UTF-16, no update", Utf16("[gx]\r\ngx=2\r\n"));
  add("UTF-16 without BOM", Utf16(Announce(kUnreachable)).substr(2));
  add("UTF-16 big-endian", "\xFE\xFF" + Replace(Utf16(Announce(kUnreachable)).substr(2), std::string("\0", 1), ""));
  add("a 100 KB line before", std::string(100000, 'x') + "\r\n" + good);
  add("a 100 KB line in the section", "[gx]\r\n" + std::string(100000, 'y') + "\r\ngx=1\r\n");
  add("a 100 KB key", "[gx]\r\n" + std::string(100000, 'k') + "=1\r\ngx=1\r\n");
  add("a 100 KB flag", "[gx]\r\ngx=" + std::string(100000, '1') + "\r\n");
  add("a 10 KB address", Announce("http://127.0.0.1:9/" + std::string(10240, 'a')));
  add("a 20 KB address", Announce("http://127.0.0.1:9/" + std::string(20480, 'b')));
  add("a 10 KB host", Announce("http://" + std::string(10240, 'h') + "/Corvane.exe"));
  add("section twice, first without flag", "[gx]\r\nxz=" + std::string(kUnreachable) + "\r\n[gx]\r\ngx=1\r\n");
  add("section twice, first says no", "[gx]\r\ngx=0\r\n[gx]\r\ngx=1\r\n");
  add("key twice", "[gx]\r\ngx=1\r\ngx=0\r\nxz=a\r\nxz=" + std::string(kUnreachable) + "\r\n");
  add("key twice, first says no", "[gx]\r\ngx=0\r\ngx=1\r\n");
  add("CR line ends", Replace(good, "\r\n", "\r"));
  add("LF line ends", Replace(good, "\r\n", "\n"));
  add("mixed line ends", "[gx]\rgx=1\nxz=" + std::string(kUnreachable) + "\r\n");
  add("no line end at all", "[gx]");
  add("NUL bytes", std::string("[gx]\r\ngx=1\0\r\nxz=\0http://x\r\n", 24));
  add("empty file", "");
  add("only blanks", "   \r\n\t\r\n");
  add("blanks around everything", "  [ gx ]  \r\n  gx  =  1  \r\n");
  add("lower-case section", "[GX]\r\nGX=1\r\nXZ=" + std::string(kUnreachable) + "\r\n");
  add("unclosed section", "[gx\r\ngx=1\r\n");
  add("comment", "[gx]\r\n;gx=1\r\n");
  add("equals in the address", Announce("http://127.0.0.1:9/a=b=c"));
  add("spaces in the address", Announce("http://127.0.0.1:9/Corvane 2.0.exe"));
  add("spaces around the address", Announce("   http://127.0.0.1:9/Corvane.exe   "));
  add("quoted address", Announce("\"http://127.0.0.1:9/Corvane.exe\""));
  add("address is a word", Announce("Corvane"));
  add("address without a scheme", Announce("127.0.0.1:9/Corvane.exe"));
  add("ftp address", Announce("ftp://127.0.0.1:9/Corvane.exe"));
  add("file address", Announce("file:///C:/windows/win.ini"));
  add("https address", Announce("https://127.0.0.1:9/Corvane.exe"));
  add("mailto address", Announce("mailto:someone@example.invalid"));
  add("javascript address", Announce("javascript:alert(1)"));
  add("broken IPv6 address", Announce("http://[::1/Corvane.exe"));
  add("address with a user", Announce("http://user:secret@127.0.0.1:9/Corvane.exe"));
  add("address with a huge port", Announce("http://127.0.0.1:99999999/Corvane.exe"));
  add("percent signs", Announce("http://127.0.0.1:9/%00%ZZ%"));
  add("only a scheme", Announce("http://"));
  add("a broken checksum", good + "sha256=xyz\r\n");
  add("a checksum of junk", good + "sha256=" + Junk(7, 64) + "\r\n");
  add("a 10 KB file name", "[配置]\r\n文件名=" + std::string(10240, 'f') + "\r\n" + Announce(kUnreachable));
  // The client's configuration, with an update announced.
  for (uint32_t seed = 0; seed < 10; ++seed) add("junk zqd " + std::to_string(seed), good, Junk(1000 + seed, 200 + 50 * seed));
  add("zqd UTF-16", good, Utf16(zqd));
  add("zqd UTF-8 BOM", good, "\xEF\xBB\xBF" + zqd);
  add("zqd 100 KB version", good, "[Soft_Config]\r\nbanben=" + std::string(100000, 'v') + "\r\n");
  add("zqd broken GBK", good, "[Soft_Config]\r\nbanben=\x81\xFF\xB8\r\n");
  add("zqd CR line ends", good, Replace(zqd, "\r\n", "\r"));
  add("zqd version twice", good, zqd + "[Soft_Config]\r\nbanben=V9\r\n");
  add("zqd empty", good, "");
  add("zqd NUL", good, std::string("[Soft_Config]\r\nbanben=V\0X\r\n", 27));
  add("zqd no section", good, "banben=V1.0\r\n");
  add("zqd control characters", good, "[Soft_Config]\r\nbanben=\x01\x02\x07\x1B[31m\r\n");
  // Both at once.
  for (uint32_t seed = 0; seed < 30; ++seed) {
    std::string gx = seed % 3 == 0 ? good : Announce(kUnreachable) + Junk(2000 + seed, 30);
    gx.insert(gx.begin() + static_cast<long>(Junk(3000 + seed, 1)[0] & 7), static_cast<char>(Junk(4000 + seed, 1)[0]));
    add("mixed " + std::to_string(seed), gx, Junk(5000 + seed, 60));
  }
  return corpus;
}

// The messages the updater may show on the way to an outcome.
const std::set<std::string> kDownloadMessages = {
    "Internet连接错误!", "不能打开该URL!", "不能打开本地的文件!", "读文件出错!", "写文件出错!",
    "下载的文件是空的，更新失败！", "下载的文件不是完整的程序，更新失败！", "下载的文件校验失败，更新失败！",
};

// One run: "no update", "window/<message>", or what went wrong.
std::string RunVariant(const Variant& variant) {
  e2e::RunDirectory run("corvane-corpus");
  run.Install("CorvaneUpdater.exe");
  run.Write("gx.ini", variant.gx);
  if (!variant.zqd.empty()) run.Write("zqd.ini", variant.zqd);
  driver::Process updater = run.Start("CorvaneUpdater.exe");
  HWND window = nullptr;
  std::optional<driver::MessageBoxInfo> box;
  driver::WaitUntil(kDeadlineMs, [&] {
    box = driver::WaitForMessageBox(updater.id(), 0);
    if (box) return true;
    window = driver::FindUpdaterWindow(updater.id(), 0);
    return window != nullptr;
  });
  std::string outcome;
  if (box) {
    if (box->caption != "温馨提示" || box->text != "暂未发现新版，请耐心等待！") return "box " + box->caption + ": " + box->text;
    driver::PressOk(box->window);
    outcome = "no update";
  } else if (window != nullptr) {
    const auto button = driver::FindControl(window, ui::按钮2);
    if (!button) return "no button";
    driver::Click(button->window);
    box = driver::WaitForMessageBox(updater.id(), kDeadlineMs);
    if (!box) return "the download neither ended nor failed";
    if (box->caption != "信息：" || kDownloadMessages.count(box->text) == 0) return "box " + box->caption + ": " + box->text;
    driver::PressOk(box->window);
    outcome = "window, " + box->text;
    const auto close = driver::FindControl(window, ui::超级按钮1);
    if (close) driver::Click(close->window);
  } else {
    return "neither the box nor the window";
  }
  const std::optional<DWORD> code = updater.WaitForExit(kDeadlineMs);
  if (code != 0u) return "exit code " + (code ? std::to_string(static_cast<long>(*code)) : std::string("none"));
  if (run.Exists("gx.ini")) return "gx.ini left";
  return outcome;
}

TEST(BadConfiguration, EveryVariantEndsInOneOfTheUpdatersOwnOutcomes) {
  const std::vector<Variant> corpus = Corpus();
  ASSERT_GE(corpus.size(), 100u);
  std::vector<std::string> outcomes(corpus.size());
  // Four at a time: each drives its own updater by process id, through posted messages only.
  std::vector<std::thread> workers;
  std::mutex lock;
  size_t next = 0;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&] {
      for (;;) {
        size_t index;
        {
          std::lock_guard<std::mutex> hold(lock);
          if (next == corpus.size()) return;
          index = next++;
        }
        outcomes[index] = RunVariant(corpus[index]);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();

  std::map<std::string, int> tally;
  for (size_t i = 0; i < corpus.size(); ++i) {
    const std::string& outcome = outcomes[i];
    const bool expected = outcome == "no update" || outcome.rfind("window, ", 0) == 0;
    EXPECT_TRUE(expected) << corpus[i].name << ": " << outcome;
    ++tally[expected ? outcome : "UNEXPECTED"];
  }
  std::printf("[ figure   ] %zu variants:\n", corpus.size());
  for (const auto& [outcome, count] : tally) std::printf("[ figure   ]   %3d  %s\n", count, outcome.c_str());
}

}  // namespace
