# KORVID_SANITIZE=address builds everything with address+undefined checks;
# KORVID_SANITIZE=thread with the thread sanitizer.
if(KORVID_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
  # With address checks g++ 12 reports uninitialised reads inside libstdc++'s
  # <regex> and <functional> that cannot happen; other builds keep the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
elseif(KORVID_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT KORVID_SANITIZE STREQUAL "" AND NOT KORVID_SANITIZE STREQUAL "OFF")
  message(FATAL_ERROR "KORVID_SANITIZE must be empty, 'address' or 'thread'")
endif()
