# deviv_wine_fixture(NAME STATE_DIR)
#
# A CTest fixture NAME: a private Xvfb with openbox (tests/x11/xserver.sh),
# then a Wine prefix on it with its wineserver kept running (wineprefix.sh),
# both under STATE_DIR; stopped the other way round. The tests that require it
# find the display in STATE_DIR/xserver/display and the prefix in
# STATE_DIR/wine/prefix.
function(deviv_wine_fixture name state)
  set(xserver "${PROJECT_SOURCE_DIR}/tests/x11/xserver.sh")
  set(prefix_script "${PROJECT_SOURCE_DIR}/tests/wine/wineprefix.sh")
  add_test(NAME ${name}.xserver.start COMMAND sh "${xserver}" start "${state}/xserver" 1024x768x24 --wm)
  add_test(NAME ${name}.prefix.start
    COMMAND sh -c "DISPLAY=$(cat \"$1/display\") exec sh \"$2\" start \"$3\""
      sh "${state}/xserver" "${prefix_script}" "${state}/wine")
  add_test(NAME ${name}.prefix.stop COMMAND sh "${prefix_script}" stop "${state}/wine")
  add_test(NAME ${name}.xserver.stop COMMAND sh "${xserver}" stop "${state}/xserver")
  set_tests_properties(${name}.xserver.start ${name}.prefix.start PROPERTIES FIXTURES_SETUP ${name})
  set_tests_properties(${name}.prefix.stop ${name}.xserver.stop PROPERTIES FIXTURES_CLEANUP ${name})
  set_tests_properties(${name}.prefix.start PROPERTIES DEPENDS ${name}.xserver.start)
  set_tests_properties(${name}.xserver.stop PROPERTIES DEPENDS ${name}.prefix.stop)
  # A new prefix takes Wine 10 to 30 s to set up.
  set_tests_properties(${name}.xserver.start ${name}.prefix.start ${name}.prefix.stop ${name}.xserver.stop
    PROPERTIES LABELS wine TIMEOUT 180 RESOURCE_LOCK ${name})
endfunction()
