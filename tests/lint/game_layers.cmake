# The folders of game/ stand in layers, each using only the ones below it, so
# that no include cycle can form among them:
#
#   app       the application: start-up, the screens' makers, scripts, main
#   board     the game screen (Games) and the overlays it opens
#   screens   the title, the guide, the level map, the shop and its packs
#   items     the item tutorial
#   dialogs   the dialog screen (TanKuang)
#   ui        what every screen shares: fitting, the input blocker, number
#             labels, button feedback, tags and z orders, the screens by name
#             (makeScreen) and what an overlay may ask of the board (BoardHost)
#   state     the play state and the stored keys
#   words     the words table
#   rules     the rules: board, level run, clearing, items and packs
#
# An overlay calls back through an interface handed to it, never by casting
# its parent to the screen it expects.
#
#   cmake -DGAME_DIR=<source>/game -P game_layers.cmake
set(layers rules words state ui dialogs items screens board app)
file(GLOB_RECURSE sources RELATIVE ${GAME_DIR} ${GAME_DIR}/*.cpp ${GAME_DIR}/*.h)
set(faults "")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" folder "${source}")
  list(FIND layers "${folder}" own)
  if(own LESS 0)
    string(APPEND faults "  game/${source}: the folder ${folder} has no layer (add it to game_layers.cmake)\n")
    continue()
  endif()
  file(STRINGS ${GAME_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"game/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE ".*\"game/([^/\"]+)/.*" "\\1" used "${line}")
    list(FIND layers "${used}" theirs)
    if(theirs GREATER own)
      string(APPEND faults "  game/${source}: ${folder}/ may not include ${used}/ (a layer above it): ${line}\n")
    endif()
  endforeach()
  file(STRINGS ${GAME_DIR}/${source} casts REGEX "dynamic_cast<[^>]*>\\(parent\\(\\)\\)")
  foreach(line IN LISTS casts)
    string(APPEND faults "  game/${source}: casts its parent; hand the overlay an interface instead: ${line}\n")
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "game/ breaks its layers (${layers}, lowest first):\n${faults}")
endif()
list(LENGTH sources count)
message(STATUS "game/: ${count} files keep their layers")
