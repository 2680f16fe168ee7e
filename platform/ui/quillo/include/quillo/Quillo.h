#pragma once

// Everything a drawing client needs, in one include.
#include <quillo/Brush.h>
#include <quillo/Color.h>
#include <quillo/ColorID.h>
#include <quillo/Context.h>
#include <quillo/Drawable.h>
#include <quillo/DrawnText.h>
#include <quillo/FloatPoint.h>
#include <quillo/FloatRect.h>
#include <quillo/Font.h>
#include <quillo/FontMetrics.h>
#include <quillo/ImageSurface.h>
#include <quillo/Render.h>
#include <quillo/Supplier.h>
#include <quillo/SupplierInterface.h>
#include <quillo/TextAlign.h>
#include <quillo/TextTruncation.h>
#include <quillo/Theme.h>
