# Makes the report templates (.xlt) from their flat OpenDocument sources (.fods):
#   cmake -DSOFFICE=<LibreOffice's soffice> -DSOURCES=<templates folder> -DOUTPUT=<folder>
#         -DTEMPLATES=statistics,reports/opp0,... -DWORK=<scratch folder> -P make-xlt.cmake
# Each TEMPLATES entry names the .xlt under OUTPUT; its source is SOURCES/<name>.fods.
# LibreOffice runs headless with a profile of its own under WORK, so a Calc the user has
# open is neither used nor disturbed.
string(REPLACE "," ";" TEMPLATES "${TEMPLATES}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/out)
set(sources)
foreach(template ${TEMPLATES})
  get_filename_component(name ${template} NAME)
  list(APPEND sources ${SOURCES}/${name}.fods)
endforeach()
execute_process(
  COMMAND ${SOFFICE} --headless --norestore -env:UserInstallation=file://${WORK}/profile
    --convert-to "xlt:MS Excel 97 Vorlage/Template" --outdir ${WORK}/out ${sources}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
foreach(template ${TEMPLATES})
  get_filename_component(name ${template} NAME)
  if(NOT result EQUAL 0 OR NOT EXISTS ${WORK}/out/${name}.xlt)
    message(FATAL_ERROR "LibreOffice did not make ${name}.xlt (${result}):\n${output}")
  endif()
  get_filename_component(folder ${OUTPUT}/${template} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${WORK}/out/${name}.xlt ${OUTPUT}/${template}.xlt)
endforeach()
file(REMOVE_RECURSE ${WORK})
