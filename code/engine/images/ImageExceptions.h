// Failures of the picture classes. The bitmap layer itself throws a fixed wide text
// (std::u16string); RasterImage turns that into RasterImageException with the text as detail.
#pragma once

#include "engine/errors/Exception.h"

TRM_DECLARE_EXCEPTION(RasterImageException, Exception, u"Raster image processing exception");
TRM_DECLARE_EXCEPTION(CMYKJpegNotSupportedException, RasterImageException,
                      u"CMYK JPEG not supported exception");
// Ends the optimisation of a whole document; deliberately not a RasterImageException.
TRM_DECLARE_EXCEPTION(FatalImageException, Exception, u"Fatal image exception");
