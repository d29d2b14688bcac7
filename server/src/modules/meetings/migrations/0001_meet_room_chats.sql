-- The chat of a meeting room: one conversation per room key, which everyone let into the room joins. Keyed
-- by the room's key, not its code, so a room that gets a new code keeps its chat.

CREATE TABLE meet_room_chats (
    room_key        TEXT    PRIMARY KEY,
    conversation_id INTEGER NOT NULL REFERENCES conversations (id) ON DELETE CASCADE
);
