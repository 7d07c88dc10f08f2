# Each architecture folder holds engine sources at its top level and, where it has windows,
# Qt sources under ui/. Globbing keeps parallel work from colliding on source lists.
function(quelmo_add_folder_sources)
    file(GLOB engine_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(engine_sources)
        target_sources(quelmo_engine PRIVATE ${engine_sources})
    endif()
    if(QUELMO_GUI)
        file(GLOB gui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp
             ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h)
        if(gui_sources)
            target_sources(quelmo_gui PRIVATE ${gui_sources})
        endif()
    endif()
endfunction()

function(quelmo_add_test_sources target)
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    if(test_sources)
        target_sources(${target} PRIVATE ${test_sources})
    endif()
endfunction()
