# The drill names none of the chart's controls, not even through a
# declaration of its own. (That it includes nothing of the view the build
# itself keeps: sw_drill does not link sw_view, see tests/layers.)
file(GLOB sources ${DRILL_DIR}/*.h ${DRILL_DIR}/*.cpp)
foreach(f ${sources})
  file(READ ${f} text)
  string(REGEX MATCHALL "[^A-Za-z_](ChartControls|ChartView|CharPanel|lHinweis|uckRoma|uoSys|uoTab|ckSel|ckSnd|ulChr|fChr|uc\\[)" names "${text}")
  if(names)
    message(SEND_ERROR "${f}: ${names}")
  endif()
endforeach()
