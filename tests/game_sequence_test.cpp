// Outcome sequences: the level start's password, the continue prompt, the end of the game,
// the confirm rules and the fall explosion.
#include <gtest/gtest.h>

#include "core/rules.h"
#include "game_harness.h"
#include "platform/init.h"
#include "platform/shade.h"

namespace {

class GameSequence : public ::testing::Test {
 protected:
  void SetUp() override { gh::reset_state(); }
  void TearDown() override { gh::end(); }
};

// Drives one attempt: confirms the level start, asks for `moves`, and from the first
// frame of the outcome sequence on calls seq(n) with n = 0, 1, 2, ... (quits after 40).
// Returns the number of polls after the sequence's first one.
uint32_t run(const std::string &moves, std::function<void(int)> seq) {
  size_t next = 0;
  uint32_t first = 0;
  gh::begin([&](uint32_t poll) {
    gh::hold(0);
    if (poll == 1) {
      gh::press(SDLK_RETURN);
      return;
    }
    if (dir == 5) {
      if (!first) first = poll;
      int n = (int)(poll - first);
      if (n >= 40)
        gh::quit();
      else
        seq(n);
      return;
    }
    if (engine_state.move < 0 && next < moves.size()) gh::hold(gh::dir_bit(moves[next++]));
  });
  engine();
  uint32_t polls = plat_frame();
  gh::end();
  return polls - first;
}

struct PwCase {
  int level, classic;
  const char *want;
};

TEST_F(GameSequence, LevelStartStoresThePasswordFromLevelTwoOn) {
  const PwCase cases[] = {{1, 0, "AAAA"}, {2, 0, pw[1]}, {48, 0, pw[47]}, {7, 1, pw[6]}};
  for (const PwCase &c : cases) {
    SCOPED_TRACE(c.level);
    gh::reset_state();
    gh::build({"S", "1"});
    curr_map = c.level;
    classic_mode = c.classic;
    gh::begin([](uint32_t) { gh::quit(); });
    engine();
    gh::end();
    EXPECT_STREQ(last_pw, c.want);
    EXPECT_EQ(quit_zibo, 1);
  }
}

struct PromptCase {
  std::vector<int> keys;  // pressed one per frame in the prompt before the confirm
  int want_cont;
};

// The last life lost: the first confirm opens the continue prompt with YES chosen;
// up/left choose YES, down/right NO; the prompt's confirm ends both screens.
TEST_F(GameSequence, ContinuePromptAfterTheLastLife) {
  const PromptCase cases[] = {
      {{}, 1}, {{SDLK_DOWN}, 0}, {{SDLK_RIGHT}, 0}, {{SDLK_DOWN, SDLK_UP}, 1}, {{SDLK_RIGHT, SDLK_LEFT}, 1},
  };
  for (const PromptCase &c : cases) {
    gh::reset_state();
    gh::build({"S."});
    Player.lives = 1;
    uint32_t polls = run("R", [&](int n) {
      if (n == 0) gh::press(SDLK_RETURN);  // confirm the fall screen: the prompt opens
      if (n >= 1 && n <= (int)c.keys.size()) gh::press(c.keys[n - 1]);
      if (n == (int)c.keys.size() + 1) gh::press(SDLK_RETURN);
    });
    EXPECT_EQ(quit_zibo, 0);
    EXPECT_EQ(polls, c.keys.size() + 1);
    EXPECT_EQ(cont, c.want_cont);
    EXPECT_EQ(end_game, 1);
    EXPECT_EQ(Player.lives, 0);
    EXPECT_EQ(gh::sfx_count(SFX_LEVEL_DIE), 1);
    EXPECT_EQ(gh::sfx_count(SFX_SELECT), (int)c.keys.size());
  }
}

TEST_F(GameSequence, ClickAndButtonInOneFrameConfirmOnce) {
  gh::build({"S."});
  Player.lives = 1;
  uint32_t polls = run("R", [](int n) {
    if (n == 0) {
      gh::click(10, 10);
      gh::press(SDLK_d);
    }
    if (n == 1) gh::press(SDLK_RETURN);  // the prompt's own confirm
  });
  EXPECT_EQ(quit_zibo, 0);
  EXPECT_EQ(polls, 1u);
  EXPECT_EQ(gh::sfx_count(SFX_LEVEL_DIE), 1);
}

TEST_F(GameSequence, PromptIsShownOnlyOncePerGame) {
  gh::build({"S."});
  Player.lives = 1;
  end_game = 1;
  uint32_t polls = run("R", [](int n) {
    if (n == 0) gh::press(SDLK_RETURN);
  });
  EXPECT_EQ(polls, 0u);
  EXPECT_EQ(Player.lives, 0);
  EXPECT_EQ(gh::sfx_count(SFX_LEVEL_DIE), 0);
  EXPECT_EQ(cont, 1);
}

TEST_F(GameSequence, LivesLeftConfirmEndsTheFallScreen) {
  gh::build({"S."});
  uint32_t polls = run("R", [](int n) {
    if (n == 2) gh::press(SDLK_DOWN);  // NO outside the prompt: sets cont, nothing else
    if (n == 4) gh::press(SDLK_RETURN);
  });
  EXPECT_EQ(polls, 4u);
  EXPECT_EQ(Player.lives, 2);
  EXPECT_EQ(end_game, 0);
  EXPECT_EQ(cont, 0);
}

struct EndCase {
  int key;  // pressed together with the confirm
  int want_cont;
};

// Winning the last level: the end text, fin 1, cont forced to 0 unless YES comes in the
// very frame that confirms, and the level number back at 1.
TEST_F(GameSequence, LastLevelWonEndsTheGame) {
  const EndCase cases[] = {{0, 0}, {SDLK_UP, 1}, {SDLK_DOWN, 0}};
  for (int classic = 0; classic <= 1; classic++) {
    for (const EndCase &c : cases) {
      gh::reset_state();
      gh::build({"S1#"});
      classic_mode = classic;
      maxmap = classic ? 32 : 48;
      curr_map = maxmap;
      run("RR", [&](int n) {
        if (n == 0) gh::press(SDLK_UP);  // YES early is undone by the next frame
        if (n == 3) {
          gh::press(SDLK_RETURN);
          if (c.key) gh::press(c.key);
        }
      });
      EXPECT_EQ(fin, 1);
      EXPECT_EQ(cont, c.want_cont);
      EXPECT_EQ(curr_map, 1);
      EXPECT_EQ(Player.flawless, 1);
    }
  }
}

TEST_F(GameSequence, ConfirmingALevelWonMakesTheNextLevelFlawless) {
  gh::build({"S1#"});
  Player.flawless = 0;
  run("RR", [](int n) {
    if (n == 1) gh::press(SDLK_RETURN);
  });
  EXPECT_EQ(Player.lives, 3);  // no extra life after a fall in this level
  EXPECT_EQ(Player.flawless, 1);
  EXPECT_EQ(curr_map, 2);
  EXPECT_EQ(fin, 0);
}

TEST_F(GameSequence, FallExplosionStopsAtItsNinthPicture) {
  gh::build({"S.", "1"});
  std::vector<int> seen;
  run("R", [&](int n) {
    seen.push_back(explode_index);
    if (n == 15) gh::quit();
  });
  ASSERT_GE(seen.size(), 12u);
  // Frame n of the sequence draws picture n (the index is read after drawing it).
  EXPECT_EQ(seen[0], 1);
  EXPECT_EQ(seen[7], 8);
  EXPECT_EQ(seen[11], 8);
}

// The words of play stand on a banner framed in the theme's rim, the top layer of the frame:
// the dimmed playfield under it, the robot included, is muted to a dark grey that keeps no
// hue, the letters take the theme's lettering colours, and Zibo stays on screen above the
// banner when the time runs out (the sequences stop his facing at 5, the still keeps it).
TEST_F(GameSequence, WordsStandOnATopBannerInTheThemesColours) {
  SDL_Surface *kept = anim, *kept_font = font_large, *kept_tiles = tiles1;
  anim = SDL_CreateRGBSurface(0, 64, 16, 16, 0xF800, 0x07E0, 0x001F, 0);
  ASSERT_NE(anim, nullptr);
  const uint32_t robot_rgb = 0xFF4848;  // a colour no muting may keep
  plat_fill(anim, plat_map_rgb(anim, robot_rgb));
  // plain tiles, so the playfield drawn under the sequence covers the last play frame's robot
  tiles1 = SDL_CreateRGBSurface(0, 144, 64, 16, 0xF800, 0x07E0, 0x001F, 0);
  ASSERT_NE(tiles1, nullptr);
  const uint32_t tile = 0x9AA4BA;
  plat_fill(tiles1, plat_map_rgb(tiles1, tile));
  // every glyph a block of the lettering's amber face
  font_large = SDL_CreateRGBSurface(0, 32, 32 * 95, 16, 0xF800, 0x07E0, 0x001F, 0);
  ASSERT_NE(font_large, nullptr);
  plat_fill(font_large, plat_map_rgb(font_large, 0xFFC040));
  const Uint16 dimmed = (Uint16)plat_map_rgb(screen, shade_rgb(tile, 1)),
               muted = (Uint16)plat_map_rgb(screen, shade_muted_rgb(shade_rgb(tile, 1))),
               robot_muted = (Uint16)plat_map_rgb(screen, shade_muted_rgb(robot_rgb));
  const uint32_t face[3] = {0xFFC040, 0x30B8D8, 0x8CB830};
  struct Case {
    int theme;
    std::vector<std::string> grid;  // the start in row 1 (above the banner) or row 5 (in it)
    bool robot_in_band;
  } cases[] = {
      {0, {"S", "1", ".", "#", ".", "#"}, false},
      {1, {"S", "1", ".", "#", ".", "#"}, false},
      {2, {"S", "1", ".", "#", ".", "#"}, false},
      {1, {"1", "#", "#", "#", "#", "S"}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.theme);
    gh::reset_state();
    gfx_scheme = c.theme;
    gh::build(c.grid);  // no time at all: the first frame runs it out
    Uint16 rim = 0, above = 0, under = 0, robot = 0, letter = 0;
    run("", [&](int n) {
      if (n == 0) {
        rim = pixel_at(screen, 160, 115);
        above = pixel_at(screen, 4, 100);
        under = pixel_at(screen, 4, 140);
        robot = pixel_at(screen, px + 8, py + 8);
        letter = pixel_at(screen, 60, 136);  // inside the T of TIME UP
      }
      if (n == 1) gh::quit();
    });
    EXPECT_EQ(rim, (Uint16)plat_map_rgb(screen, THEME_RIM[c.theme]));
    EXPECT_EQ(above, dimmed);
    EXPECT_EQ(under, muted);
    EXPECT_EQ(letter, (Uint16)plat_map_rgb(screen, face[c.theme]));
    Uint16 want_robot = c.robot_in_band ? robot_muted : (Uint16)plat_map_rgb(screen, robot_rgb);
    EXPECT_EQ(robot, want_robot) << (c.robot_in_band ? "the robot beneath the banner" : "the robot as it stood");
  }
  gfx_scheme = 0;
  SDL_FreeSurface(anim);
  anim = kept;
  SDL_FreeSurface(tiles1);
  tiles1 = tiles = kept_tiles;
  SDL_FreeSurface(font_large);
  font_large = kept_font;
}

TEST_F(GameSequence, QuitEndsASequenceAndTheAttempt) {
  gh::build({"S.", "1"});
  uint32_t polls = run("R", [](int n) {
    if (n == 2) gh::quit();
  });
  EXPECT_EQ(polls, 2u);
  EXPECT_EQ(quit_zibo, 1);
  EXPECT_EQ(Player.lives, 2);
}

}  // namespace
