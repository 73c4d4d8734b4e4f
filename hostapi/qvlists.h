/* Every host function, family by family: each row is
 *   QV_FUNC(result type, name, (parameters))
 * and the includer defines QV_FUNC to make of it what it needs (see qv.h).
 * No include guard: it is meant to be expanded more than once. */
#ifndef QV_FUNC
#error "define QV_FUNC(result, name, params) before including hostapi/qvlists.h"
#endif

#include "hostapi/qvlist_core.h"
#include "hostapi/qvlist_props.h"
#include "hostapi/qvlist_figure.h"
#include "hostapi/qvlist_view.h"
#include "hostapi/qvlist_layers.h"
#include "hostapi/qvlist_create.h"
#include "hostapi/qvlist_files.h"
#include "hostapi/qvlist_commands.h"
