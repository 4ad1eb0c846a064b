// Every node class of the object tree.
#pragma once

#include "ubocli/drovan/model/adapter.h"
#include "ubocli/drovan/model/channel.h"
#include "ubocli/drovan/model/logical_drive.h"
#include "ubocli/drovan/model/physical_device.h"
#include "ubocli/drovan/model/safte.h"
