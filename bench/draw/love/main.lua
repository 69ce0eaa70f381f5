-- The drawing benchmark's scene: N sprites of 16 x 16 moving and bouncing off
-- the window's edges, all drawn every frame. Prints frames per second over
-- FRAMES frames (after a few to warm up) and quits.
--   love bench/draw/love N FRAMES
local sprites, image, frames, done, start = {}, nil, 0, 0, 0
local width, height = 800, 600

function love.load(args)
  local count = tonumber(args[1]) or 1000
  frames = tonumber(args[2]) or 200
  local data = love.image.newImageData(16, 16)
  data:mapPixel(function(x, y) if x == y then return 1, 1, 1, 1 end return 0.125, 0.625, 0.94, 1 end)
  image = love.graphics.newImage(data)
  for i = 0, count - 1 do
    local id = 100001 + i
    local s = {x = 16 + (i * 37) % (width - 48), y = 16 + (i * 53) % (height - 48),
               hs = 1 + id % 5, vs = 1 + id % 3}
    if id % 2 == 1 then s.hs = -s.hs end
    sprites[#sprites + 1] = s
  end
end

function love.update()
  for _, s in ipairs(sprites) do
    if s.x < 0 or s.x > width - 16 then s.hs = -s.hs end
    if s.y < 0 or s.y > height - 16 then s.vs = -s.vs end
    s.x = s.x + s.hs
    s.y = s.y + s.vs
  end
end

function love.draw()
  love.graphics.clear(0.75, 0.75, 0.75)
  for _, s in ipairs(sprites) do love.graphics.draw(image, s.x, s.y) end
  done = done + 1
  if done == 10 then start = love.timer.getTime() end
  if done == 10 + frames then
    print(string.format("%.1f", frames / (love.timer.getTime() - start)))
    love.event.quit()
  end
end
