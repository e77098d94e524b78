# Generates the table of embedded resources from the manifest.
# cmake -DMANIFEST=<manifest.txt> -DSOURCE_DIR=<resources folder> -DOUTPUT=<file.cpp> -P embed.cmake
cmake_minimum_required(VERSION 3.25)

file(STRINGS ${MANIFEST} lines)
set(seen)
set(arrays "")
set(entries "")
set(files "")
set(index 0)
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  if(NOT line MATCHES "^([0-9]+)[ \t]+([A-Za-z0-9_]+)[ \t]+([^ \t]+)$")
    message(FATAL_ERROR "manifest: cannot read the line \"${line}\"")
  endif()
  set(id ${CMAKE_MATCH_1})
  string(TOUPPER ${CMAKE_MATCH_2} type)
  set(name ${CMAKE_MATCH_3})
  if(id LESS 1 OR id GREATER 65535)
    message(FATAL_ERROR "manifest: id ${id} is outside 1 to 65535")
  endif()
  if("${type}:${id}" IN_LIST seen)
    message(FATAL_ERROR "manifest: ${type} ${id} is listed twice")
  endif()
  list(APPEND seen "${type}:${id}")
  if(name MATCHES "(^|/)\\.\\.(/|$)" OR IS_ABSOLUTE "${name}")
    message(FATAL_ERROR "manifest: ${name} is not inside the resources folder")
  endif()
  set(path ${SOURCE_DIR}/${name})
  if(NOT EXISTS ${path} OR IS_DIRECTORY ${path})
    message(FATAL_ERROR "manifest: ${name} does not exist")
  endif()
  file(SIZE ${path} size)
  file(READ ${path} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n"
         bytes "${bytes}")
  if(size EQUAL 0)
    set(bytes "0")
  endif()
  string(APPEND arrays "alignas(16) const unsigned char resource${index}[] = {\n${bytes}};\n")
  string(APPEND entries "    {\"${type}\", ${id}, resource${index}, ${size}u},\n")
  string(APPEND files "    \"${name}\",\n")
  math(EXPR index "${index} + 1")
endforeach()

if(index EQUAL 0)
  set(entries "    {\"\", 0, nullptr, 0u},\n")
  set(files "    nullptr,\n")
endif()

set(text "// Generated from resources/manifest.txt by resources/embed.cmake; do not edit.
#include \"resources/EmbeddedResources.h\"

namespace {

${arrays}
const ResourceEntry entries[] = {
${entries}};

const char* const files[] = {
${files}};

} // namespace

const ResourceModule& embeddedResources()
{
    static const ResourceModule module{entries, ${index}u};
    return module;
}

const char* const* embeddedResourceFiles() { return files; }
")
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
