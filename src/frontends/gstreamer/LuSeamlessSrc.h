#pragma once
// luseamlesssrc: a playlist played as a piece of any length, as raw audio.

#include <gst/base/gstpushsrc.h>

G_BEGIN_DECLS

#define GST_TYPE_LUSEAMLESS_SRC (gst_luseamless_src_get_type())
G_DECLARE_FINAL_TYPE(GstLuSeamlessSrc, gst_luseamless_src, GST, LUSEAMLESS_SRC, GstPushSrc)

G_END_DECLS
