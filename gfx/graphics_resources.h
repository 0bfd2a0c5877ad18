#pragma once
// The graphics shared by every screen: the textures made from the embedded pictures, the sprite
// drawer and the three dynamic vertex buffers.

bool createGraphicsResources();
void releaseGraphicsResources();
