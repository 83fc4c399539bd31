// Saving the settings and highscore files in the setups players really have: files that are
// links, narrow permissions, folders the game cannot create files in, failing writes.
#include "system/savefile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>

#include "screens/highscores.h"
#include "system/config.h"
#include "test_util.h"

namespace {

void put(const std::string &path, const std::string &text, mode_t mode = 0644) {
  write_bytes(path, std::vector<unsigned char>(text.begin(), text.end()));
  ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

bool is_link(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

mode_t mode_of(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Standard error of fn, through a pipe (a file would fall under the size limit some
// cases set).
std::string stderr_of(const std::function<void()> &fn) {
  int p[2];
  if (pipe(p) != 0) return "<pipe failed>";
  fflush(stderr);
  int saved = dup(2);
  dup2(p[1], 2);
  fn();
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  close(p[1]);
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = read(p[0], buf, sizeof buf)) > 0) out.append(buf, (size_t)n);
  close(p[0]);
  return out;
}

// Limits the size of files this process writes, so a write fails as on a full disk
// (tests run as root, which permissions would not stop).
struct FileSizeLimit {
  struct rlimit old;
  void (*old_handler)(int);
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old);
    old_handler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit r = old;
    r.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler);
  }
};

class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    dir = make_temp_dir(true);
    old_umask = umask(022);
  }
  void TearDown() override {
    umask(old_umask);
    EXPECT_EQ(chdir(old_cwd), 0);
    EXPECT_EQ(system(("chmod -R u+w '" + dir + "'; rm -rf '" + dir + "'").c_str()), 0);
  }
  char old_cwd[1024];
  std::string dir;
  mode_t old_umask;
};

const std::string kNew = "mus_volume=55\nsfx_volume=66\n";
const std::string kOld = "old settings\n";

TEST_F(SaveFileTest, CasesOfRealSetups) {
  struct Case {
    const char *what;
    std::function<void()> setup;
    const char *path;     // what the game saves to
    bool ok;              // expected result
    const char *holder;   // the file that must end up with the content
    std::string content;  // its content afterwards
    mode_t mode;          // its permissions afterwards (0: not checked)
    const char *link;     // a link that must still be a link afterwards, or null
    rlim_t size_limit;    // file size limit during the save, 0 for none
  };
  const Case cases[] = {
      {"new file", [] {}, "zibo.cfg", true, "zibo.cfg", kNew, 0644, nullptr, 0},
      {"old file replaced", [] { put("zibo.cfg", kOld); }, "zibo.cfg", true, "zibo.cfg", kNew, 0644, nullptr, 0},
      {"stale temporary file replaced",
       [] {
         put("zibo.cfg", kOld);
         put("zibo.cfg.tmp", "junk", 0600);
       },
       "zibo.cfg", true, "zibo.cfg", kNew, 0644, nullptr, 0},
      {"relative link written through",
       [] {
         mkdir("dots", 0755);
         put("dots/cfg", kOld, 0640);
         symlink("dots/cfg", "zibo.cfg");
       },
       "zibo.cfg", true, "dots/cfg", kNew, 0640, "zibo.cfg", 0},
      {"chain of links, the last one absolute",
       [] {
         mkdir("a", 0755);
         mkdir("b", 0755);
         put("b/real", kOld, 0600);
         char cwd[1024];
         if (getcwd(cwd, sizeof cwd)) symlink((std::string(cwd) + "/b/real").c_str(), "a/link2");
         symlink("../a/link2", "b/link1");
         symlink("b/link1", "zibo.cfg");
       },
       "zibo.cfg", true, "b/real", kNew, 0600, "zibo.cfg", 0},
      {"link to a file not made yet",
       [] {
         mkdir("saves", 0755);
         symlink("saves/zibo.cfg", "zibo.cfg");
       },
       "zibo.cfg", true, "saves/zibo.cfg", kNew, 0644, "zibo.cfg", 0},
      {"hard link kept: written in place",
       [] {
         put("shared", kOld, 0640);
         link("shared", "zibo.cfg");
       },
       "zibo.cfg", true, "shared", kNew, 0640, nullptr, 0},
      {"narrow permissions kept", [] { put("zibo.cfg", kOld, 0600); }, "zibo.cfg", true, "zibo.cfg", kNew, 0600,
       nullptr, 0},
      {"wide permissions kept despite the umask",
       [] {
         put("zibo.cfg", kOld, 0666);
         umask(077);
       },
       "zibo.cfg", true, "zibo.cfg", kNew, 0666, nullptr, 0},
      {"temporary file impossible: written in place",
       [] {
         put("zibo.cfg", kOld, 0640);
         mkdir("zibo.cfg.tmp", 0755);
       },
       "zibo.cfg", true, "zibo.cfg", kNew, 0640, nullptr, 0},
      {"temporary file impossible beside a link's target",
       [] {
         mkdir("dots", 0755);
         put("dots/cfg", "a much longer old file than the new one, so the rest must go\n", 0600);
         mkdir("dots/cfg.tmp", 0755);
         symlink("dots/cfg", "zibo.cfg");
       },
       "zibo.cfg", true, "dots/cfg", kNew, 0600, "zibo.cfg", 0},
      {"link to a device: written to it, nothing made beside it", [] { symlink("/dev/null", "zibo.cfg"); }, "zibo.cfg",
       true, "/dev/null", "", 0, "zibo.cfg", 0},
      {"failed write keeps the old file", [] { put("zibo.cfg", kOld, 0600); }, "zibo.cfg", false, "zibo.cfg", kOld,
       0600, nullptr, 16},
      {"failed write in place keeps the old file",
       [] {
         put("zibo.cfg", kOld, 0600);
         mkdir("zibo.cfg.tmp", 0755);
       },
       "zibo.cfg", false, "zibo.cfg", kOld, 0600, nullptr, 16},
      {"failed write through a link keeps the target",
       [] {
         mkdir("dots", 0755);
         put("dots/cfg", kOld, 0600);
         symlink("dots/cfg", "zibo.cfg");
       },
       "zibo.cfg", false, "dots/cfg", kOld, 0600, "zibo.cfg", 16},
      {"folder missing", [] {}, "nowhere/zibo.cfg", false, "nowhere/zibo.cfg", "", 0, nullptr, 0},
      {"links in a loop",
       [] {
         symlink("zibo.hi", "zibo.cfg");
         symlink("zibo.cfg", "zibo.hi");
       },
       "zibo.cfg", false, "zibo.cfg", "", 0, "zibo.cfg", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(system(("rm -rf '" + dir + "'/*").c_str()), 0);
    umask(022);
    c.setup();
    int ok = -1;
    std::string out = stderr_of([&] {
      if (c.size_limit) {
        FileSizeLimit lim(c.size_limit);
        ok = save_file(c.path, kNew.data(), kNew.size());
      } else {
        ok = save_file(c.path, kNew.data(), kNew.size());
      }
    });
    EXPECT_EQ(ok, c.ok ? 1 : 0);
    EXPECT_EQ(read_text(c.holder), c.content);
    if (c.mode) {
      EXPECT_EQ(mode_of(c.holder), c.mode);
    }
    if (c.link) {
      EXPECT_TRUE(is_link(c.link)) << c.link << " is no longer a link";
    }
    if (c.ok) {
      EXPECT_EQ(out, "");
    } else {
      // One line, naming the file.
      EXPECT_NE(out.find(c.path), std::string::npos) << out;
      EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
    // No temporary file is ever left behind (the folders some cases put in the way stay).
    std::string holder_tmp = std::string(c.holder) + ".tmp";
    struct stat st;
    if (lstat(holder_tmp.c_str(), &st) == 0) {
      EXPECT_TRUE(S_ISDIR(st.st_mode)) << holder_tmp << " left behind";
    }
  }
}

// A write-protected file is not replaced behind its protection, even where the folder
// allows a rename. Saved by an ordinary user (a child process drops root for it).
TEST_F(SaveFileTest, WriteProtectedFileIsLeftAlone) {
  put("zibo.cfg", "# my own settings, keep\n", 0444);
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  std::string err;
  int status = -1;
  err = stderr_of([&] {
    pid_t pid = fork();
    if (pid == 0) {
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
      _exit(save_file("zibo.cfg", kNew.data(), kNew.size()) == 0 ? 0 : 1);
    }
    waitpid(pid, &status, 0);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not report a failure";
  EXPECT_EQ(read_text("zibo.cfg"), "# my own settings, keep\n");
  EXPECT_EQ(mode_of("zibo.cfg"), 0444u);
  EXPECT_NE(access("zibo.cfg.tmp", F_OK), 0);
  EXPECT_NE(err.find("zibo.cfg"), std::string::npos) << err;
}

TEST_F(SaveFileTest, PlantedTemporaryLinkIsNotFollowed) {
  put("zibo.cfg", kOld);
  put("victim", "untouched\n");
  ASSERT_EQ(symlink("victim", "zibo.cfg.tmp"), 0);
  EXPECT_EQ(save_file("zibo.cfg", kNew.data(), kNew.size()), 1);
  EXPECT_EQ(read_text("zibo.cfg"), kNew);
  EXPECT_EQ(read_text("victim"), "untouched\n");
}

// Both of the game's writers save through the same rules.
TEST_F(SaveFileTest, SettingsAndHighscoresFollowLinks) {
  getConfigFolder();
  ASSERT_EQ(mkdir("dots", 0755), 0);
  put("dots/zibo.cfg", kOld, 0600);
  put("dots/zibo.hi", std::string(66, 'x'), 0600);
  ASSERT_EQ(symlink("dots/zibo.cfg", "zibo.cfg"), 0);
  ASSERT_EQ(symlink("dots/zibo.hi", "zibo.hi"), 0);
  dumpConfig();
  write_highscores();
  EXPECT_TRUE(is_link("zibo.cfg"));
  EXPECT_TRUE(is_link("zibo.hi"));
  EXPECT_EQ(read_text("dots/zibo.cfg").rfind("mus_volume=", 0), 0u);
  EXPECT_EQ(read_bytes("dots/zibo.hi").size(), 66u);
  EXPECT_EQ(mode_of("dots/zibo.cfg"), 0600u);
  EXPECT_EQ(mode_of("dots/zibo.hi"), 0600u);

  // Resetting the highscores deletes the file the link names; the link stays and the
  // next save puts the file back behind it.
  remove_highscores();
  EXPECT_TRUE(is_link("zibo.hi"));
  EXPECT_EQ(read_bytes("dots/zibo.hi").size(), 0u);
  write_highscores();
  EXPECT_TRUE(is_link("zibo.hi"));
  EXPECT_EQ(read_bytes("dots/zibo.hi").size(), 66u);
}

}  // namespace
