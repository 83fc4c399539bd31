// Shared fixture of the front-end screen tests: dummy video, a scripted run, a trace file.
#ifndef ZIBO_SCREENS_FIXTURE_H
#define ZIBO_SCREENS_FIXTURE_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/main.h"
#include "platform/init.h"
#include "platform/plat.h"
#include "platform/winksa.h"
#include "screens/password.h"
#include "system/control.h"
#include "test_util.h"

class ScreensTest : public ::testing::Test {
 protected:
  std::string dir, trace_path;

  void SetUp() override {
    start_dummy_video();
    resetdefault_controls();
    dir = make_temp_dir(true);
    closeArchives();  // no pictures: earlier tests in this process may have opened real ones
    trace_path = dir + "/trace.txt";
    plat_trace_to(trace_path.c_str());
    quit_zibo = 0;
    curr_map = 1;
    maxmap = 48;
    classic_mode = 0;
    got_highscore = 0;
    level_warp_activated = 0;
    gfx_scheme = 0;
    Player = PlayerRecord{};
    strcpy(last_pw, "AAAA");
  }

  void TearDown() override {
    plat_trace_to(nullptr);
    plat_reset();
    memset(SDL_GetKeyState(nullptr), 0, SDLK_LAST);
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
    }
    quit_zibo = 0;
    curr_map = 1;
    maxmap = 48;
    classic_mode = 0;
    level_warp_activated = 0;
    Player = PlayerRecord{};
  }

  // Loads a script; when it runs out, the next poll reports a quit.
  void script(const std::string &text) {
    char err[128] = "";
    ASSERT_EQ(plat_load_script(text.c_str(), err, sizeof err), 0) << err << "\n" << text;
  }

  // Trace lines without their frame numbers, only those starting with prefix.
  std::vector<std::string> events(const std::string &prefix) const { return trace_events(trace_path, prefix); }

  // Frame number of the first trace line whose text is exactly text, or -1.
  long frame_of(const std::string &text) const {
    for (const TraceLine &l : read_trace(trace_path))
      if (l.text == text) return l.frame;
    return -1;
  }

  // "key a\nwait 1\n..." for each character of a word, typed one frame apart.
  static std::string type(const std::string &word) {
    std::string s;
    for (char c : word) {
      std::string name(1, (char)tolower((unsigned char)c));
      if (c == ' ') name = "space";
      s += "key " + name + "\nwait 1\n";
    }
    return s;
  }
};

#endif
