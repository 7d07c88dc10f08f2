# The engine is built as layer libraries that link downward only. Each layer is declared once,
# lowest first, with the layers it builds on; the folders name the files of each layer. A build
# step checks every include of the engine against the layers, so an include against the direction
# fails the build.

add_library(quelmo_engine INTERFACE) # every layer: what the app, the runner and the tests link

# quelmo_engine_layer(<name> [DEPENDS <lower layers>...])
function(quelmo_engine_layer name)
    cmake_parse_arguments(LAYER "" "" "DEPENDS" ${ARGN})
    add_library(${name} STATIC)
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${LAYER_DEPENDS} PRIVATE quelmo_warnings)
    # Results are the same on every processor: no fused multiply-add, also not in the functions
    # built for newer instruction sets.
    target_compile_options(${name} PRIVATE -ffp-contract=off)
    target_link_libraries(quelmo_engine INTERFACE ${name})

    set(reachable ${name})
    foreach(dep IN LISTS LAYER_DEPENDS)
        get_property(below GLOBAL PROPERTY QUELMO_LAYER_REACHES_${dep})
        if(NOT below)
            if(NOT TARGET ${dep})
                message(FATAL_ERROR "Layer ${name} builds on ${dep}, which is not declared before it")
            endif()
            continue() # an outside library such as pugixml
        endif()
        list(APPEND reachable ${below})
    endforeach()
    list(REMOVE_DUPLICATES reachable)
    set_property(GLOBAL PROPERTY QUELMO_LAYER_REACHES_${name} ${reachable})
    set_property(GLOBAL APPEND PROPERTY QUELMO_LAYERS ${name})
endfunction()

# quelmo_layer_sources(<layer> <files of the current folder>...)
function(quelmo_layer_sources layer)
    list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE files)
    target_sources(${layer} PRIVATE ${files})
    foreach(f IN LISTS files)
        get_property(owner GLOBAL PROPERTY QUELMO_LAYER_OF_${f})
        if(owner)
            message(FATAL_ERROR "${f} is in layer ${owner} and ${layer}")
        endif()
        set_property(GLOBAL PROPERTY QUELMO_LAYER_OF_${f} ${layer})
    endforeach()
    set_property(GLOBAL APPEND PROPERTY QUELMO_ENGINE_FILES ${files})
endfunction()

# Qt code of a folder lives under its ui/ subfolder and goes into the GUI library.
function(quelmo_add_gui_sources)
    if(QUELMO_GUI)
        file(GLOB gui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp
             ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h)
        if(gui_sources)
            target_sources(quelmo_gui PRIVATE ${gui_sources})
        endif()
    endif()
endfunction()

# Fails when an engine folder holds a source that no layer lists, and adds the build step that
# checks the includes.
function(quelmo_check_engine_layers)
    get_property(files GLOBAL PROPERTY QUELMO_ENGINE_FILES)
    get_property(layers GLOBAL PROPERTY QUELMO_LAYERS)
    foreach(dir IN ITEMS ${ARGN})
        file(GLOB present CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp
             ${CMAKE_SOURCE_DIR}/${dir}/*.h)
        foreach(f IN LISTS present)
            if(NOT f IN_LIST files)
                message(FATAL_ERROR "${f} belongs to no engine layer: list it in "
                                    "${dir}/CMakeLists.txt")
            endif()
        endforeach()
    endforeach()

    set(map ${CMAKE_BINARY_DIR}/engine_layers.txt)
    set(lines "")
    foreach(layer IN LISTS layers)
        get_property(reachable GLOBAL PROPERTY QUELMO_LAYER_REACHES_${layer})
        list(JOIN reachable "," reachable)
        string(APPEND lines "layer|${layer}|${reachable}\n")
    endforeach()
    foreach(f IN LISTS files)
        get_property(owner GLOBAL PROPERTY QUELMO_LAYER_OF_${f})
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
        string(APPEND lines "file|${rel}|${owner}\n")
    endforeach()
    file(CONFIGURE OUTPUT ${map} CONTENT "${lines}")

    set(stamp ${CMAKE_BINARY_DIR}/engine_layers.checked)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DMAP=${map} -DSTAMP=${stamp}
                -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
        DEPENDS ${files} ${map} ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
        COMMENT "Checking the engine's includes against its layers")
    add_custom_target(quelmo_layer_check DEPENDS ${stamp})
    foreach(layer IN LISTS layers)
        add_dependencies(${layer} quelmo_layer_check)
    endforeach()
endfunction()
