#include "QevVersion.h"

#include "KelmLink.h"

QevVersion QueryQevVersion(KelmLink &link)
{
    QevVersion version;
    // Without an open link there is nothing to ask, and no reply to wait for.
    if (link.OpenLink() != KelmLink::Success || link.QueryVersion(version.text) != KelmLink::Success) {
        version.failure = DeviceFailure::NoContactWithQev;
        version.text.clear();
    }
    link.CloseLink();
    return version;
}
