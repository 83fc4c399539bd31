# Browser build of the game and the level editor, run by scripts/web.sh (which sets OUT,
# WORK, MODPLUG, ZLIB, INC, GEN and VERSION; GEN holds the native build's generated headers).
# Objects go to $(WORK); pages and programs to $(OUT).
CXX := em++
CC := emcc
OPT := -O2
GAME_FLAGS := $(OPT) -std=c++17 -Wall -Wextra -Werror -Isrc -I$(GEN) -I$(INC) -DZIBO_VERSION='"$(VERSION)"'
LIB_FLAGS := $(OPT) -w -I$(INC) -I$(ZLIB)

# The game's own modules, the browser back end among them (src/platform/web_*.cpp).
GAME_SRC := $(filter-out src/core/main.cpp,$(shell find src -name '*.cpp' | sort))
EDIT_SRC := $(addprefix tools/editor/,edit_level.cpp verdict.cpp pack.cpp editor.cpp main.cpp) \
            $(addprefix tools/levels/,level_src.cpp level_rules.cpp figures.cpp analysis.cpp)
MODPLUG_SRC := $(wildcard $(MODPLUG)/src/*.cpp)
ZLIB_SRC := $(addprefix $(ZLIB)/,adler32.c compress.c crc32.c deflate.c inflate.c inffast.c inftrees.c trees.c uncompr.c zutil.c)

obj = $(patsubst %,$(WORK)/%.o,$(subst /,_,$(1)))
GAME_OBJ := $(call obj,$(GAME_SRC))
EDIT_OBJ := $(call obj,$(EDIT_SRC)) $(WORK)/main_noentry.o
MODPLUG_OBJ := $(patsubst $(MODPLUG)/src/%.cpp,$(WORK)/modplug_%.o,$(MODPLUG_SRC))
ZLIB_OBJ := $(patsubst $(ZLIB)/%.c,$(WORK)/zlib_%.o,$(ZLIB_SRC))
LIBS := $(WORK)/libmodplug.a $(WORK)/libz.a

# Asyncify lets SDL_Delay and each frame's flip hand the thread to the page without a
# rewrite of the game's own loops. The archives come from data/ beside the page (web/page.js).
LINK := $(OPT) -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=33554432 \
        -sFORCE_FILESYSTEM -lidbfs.js -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,ENV,ccall,addRunDependency,removeRunDependency \
        -sEXPORTED_FUNCTIONS=_main,_malloc,_free -sENVIRONMENT=web -sMODULARIZE -sEXIT_RUNTIME=0 \
        --js-library web/fs_sync.js

all: $(OUT)/zibo.js $(OUT)/zibo-edit.js

$(OUT)/zibo.js: $(GAME_OBJ) $(WORK)/main.o $(LIBS) web/fs_sync.js
	$(CXX) $(LINK) -sEXPORT_NAME=ZiboGame $(filter %.o %.a,$^) -o $@

$(OUT)/zibo-edit.js: $(GAME_OBJ) $(EDIT_OBJ) $(LIBS) web/fs_sync.js
	$(CXX) $(LINK) -sEXPORT_NAME=ZiboEdit $(filter %.o %.a,$^) -o $@

define game_rule
$(call obj,$(1)): $(1)
	$$(CXX) $$(GAME_FLAGS) -MMD -MP -c $$< -o $$@
endef
$(foreach f,$(GAME_SRC) $(EDIT_SRC),$(eval $(call game_rule,$(f))))

$(WORK)/main.o: src/core/main.cpp
	$(CXX) $(GAME_FLAGS) -MMD -MP -c $< -o $@
$(WORK)/main_noentry.o: src/core/main.cpp
	$(CXX) $(GAME_FLAGS) -DZIBO_NO_ENTRY -MMD -MP -c $< -o $@
$(call obj,$(EDIT_SRC)): GAME_FLAGS += -Itools/editor -Itools/levels -Isrc/io -DZIBO_EDIT_REL_DATA='"data"'

$(WORK)/modplug_%.o: $(MODPLUG)/src/%.cpp
	$(CXX) $(LIB_FLAGS) -I$(MODPLUG)/src -I$(MODPLUG)/src/libmodplug -DHAVE_STDINT_H -DHAVE_INTTYPES_H \
	  -DHAVE_SINF -DHAVE_SETENV -DMODPLUG_BUILD -c $< -o $@
$(WORK)/zlib_%.o: $(ZLIB)/%.c
	$(CC) $(LIB_FLAGS) -c $< -o $@
$(WORK)/libmodplug.a: $(MODPLUG_OBJ)
	emar rcs $@ $^
$(WORK)/libz.a: $(ZLIB_OBJ)
	emar rcs $@ $^

-include $(wildcard $(WORK)/*.d)
