# Key codes for recording a hot key: the shortcut-text rule and Qt key events to virtual-key codes.
# Pure functions, no widgets; included from this folder's CMakeLists.txt.
add_library(mv_keys STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ShortcutText.cpp ${CMAKE_CURRENT_LIST_DIR}/ShortcutText.h
  ${CMAKE_CURRENT_LIST_DIR}/VirtualKeys.cpp ${CMAKE_CURRENT_LIST_DIR}/VirtualKeys.h
)
target_include_directories(mv_keys PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(mv_keys PUBLIC mv_core Qt6::Gui)
