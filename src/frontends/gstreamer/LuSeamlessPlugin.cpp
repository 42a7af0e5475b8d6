// The plugin luseamless with its one element.
#include <gst/gst.h>

#include "LuSeamlessSrc.h"

namespace {

// FALSE from the registration makes the plugin fail to load. The rank orders the element among
// sources that handle the same URI scheme.
gboolean PluginInit(GstPlugin* plugin) {
    return gst_element_register(plugin, "luseamlesssrc", GST_RANK_PRIMARY, GST_TYPE_LUSEAMLESS_SRC);
}

}  // namespace

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, luseamless,
                  "Plays LuSeamless playlists: AAC loops joined into a piece of any length",
                  PluginInit, LUSEAMLESS_VERSION, "MIT/X11", "LuSeamless", "LuSeamless")
