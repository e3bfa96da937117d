# Every outside library comes from the distribution's packages (scripts/setup.sh).
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Network Sql Svg Test
             WebEngineWidgets WebChannel LinguistTools)
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)

find_package(VTK 9.1 REQUIRED COMPONENTS
  CommonCore CommonDataModel CommonMath CommonTransforms CommonExecutionModel
  FiltersCore FiltersGeneral FiltersSources FiltersModeling FiltersExtraction
  FiltersGeometry FiltersHybrid FiltersPoints
  IOGeometry IOPLY IOImage
  ImagingCore ImagingStencil
  RenderingCore RenderingOpenGL2 RenderingFreeType RenderingAnnotation RenderingLOD
  InteractionStyle InteractionWidgets
  GUISupportQt)

find_package(Eigen3 REQUIRED NO_MODULE)
find_package(CGAL REQUIRED)
# CGAL's parallel mesh queries run on TBB (CGAL::TBB_support when found).
find_package(TBB QUIET)
include(CGAL_TBB_support)
find_package(OpenMesh CONFIG REQUIRED)
# VTK's package already brings the JsonCpp::JsonCpp target.
if(NOT TARGET JsonCpp::JsonCpp)
  find_package(jsoncpp REQUIRED)
endif()
find_package(RapidJSON QUIET)
find_package(OpenCV 4 REQUIRED COMPONENTS core imgproc imgcodecs)

# OpenCTM and QuaZip ship no CMake package on this platform.
find_path(OPENCTM_INCLUDE_DIR openctm.h REQUIRED)
find_library(OPENCTM_LIBRARY openctm REQUIRED)
add_library(Molvra::OpenCTM INTERFACE IMPORTED)
target_include_directories(Molvra::OpenCTM INTERFACE ${OPENCTM_INCLUDE_DIR})
target_link_libraries(Molvra::OpenCTM INTERFACE ${OPENCTM_LIBRARY})

find_path(QUAZIP_INCLUDE_DIR quazip.h PATH_SUFFIXES quazip5 REQUIRED)
find_library(QUAZIP_LIBRARY NAMES quazip5 quazip REQUIRED)
add_library(Molvra::QuaZip INTERFACE IMPORTED)
target_include_directories(Molvra::QuaZip INTERFACE ${QUAZIP_INCLUDE_DIR})
target_link_libraries(Molvra::QuaZip INTERFACE ${QUAZIP_LIBRARY} Qt5::Core)

# How a library limits its users to its public headers.
include(MolvraPublicHeaders)
