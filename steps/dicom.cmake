# DICOM series reader: directory index, header and pixel passes, factories.
find_package(DCMTK REQUIRED CONFIG)
add_library(steps_dicom STATIC
  dicom_codecs.cpp
  dicom_factories.cpp
  dicom_header.cpp
  dicom_image.cpp
  dicom_index.cpp
  dicom_reader.cpp
  slice_decoder.cpp
  slice_prefetch.cpp
)
target_include_directories(steps_dicom PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(steps_dicom
  PUBLIC steps_framework app_mess_box app_dir_listing Threads::Threads
  PRIVATE DCMTK::dcmimgle DCMTK::dcmdata DCMTK::dcmjpeg DCMTK::dcmjpls)
